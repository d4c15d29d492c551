#include "swf/runtime/Player.h"

#include "swf/core/ASObject.h"
#include "swf/core/Character.h"
#include "swf/core/GenericCharacterPool.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/Random.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/Timer.h"
#include "swf/runtime/File.h"
#include "swf/runtime/RenderFX.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

Player::Player(PlayerContext* context) {
    if (!context) context = getDefaultContext();
    m_context = context;
    m_as3Engine.init(this);
    m_global = new ASObject(this);
    m_startTime = static_cast<uint64_t>(timer::getTicks());
    if (context) context->addPlayer(this);
    // Stir the shared generator by the low byte of the calendar time.
    const int draws = static_cast<int>(timer::getSysTime() & 0xff);
    for (int i = 0; i < draws; ++i) random::nextRandom();
}

Player::~Player() {
    m_advanceStack.resize(0);
    m_root = nullptr;
    m_stage = nullptr;
    m_global = nullptr;
    if (PlayerContext* context = m_context.get_ptr()) context->removePlayer(this);
    clearHeap();
    // The packages keep their classes past the sweep; they go last.
    m_as3Engine.release();
}

void Player::registerObject(ASObject* object) {
    if (!object) return;
    object->setEpoch(m_epoch);
    m_heap.push_back(smart_ptr<ASObject>(object));
}

void Player::unregisterObject(ASObject* object) {
    if (object) object->setEpoch(-1);
}

MovieDefImpl* Player::createMovie(const char* path) {
    if (!getHostInterface()) {
        logError("error: no host interface; can't create movie,\n");
        return nullptr;
    }
    if (!path) path = "";
    if (m_loadingMovies.size() >= kMaxLoadingChain) {
        logError("error: '%s' is %d imports deep; can't create movie.\n", path, m_loadingMovies.size());
        return nullptr;
    }
    File* file = new File(path, "rb");
    if (file->getError()) {
        logError("error: file opener can't open '%s'\n", path);
        delete file;
        return nullptr;
    }

    ensureLoadersRegistered();
    // No loader takes a reference to the definition it fills: the first is the caller's.
    MovieDefImpl* movie = new MovieDefImpl(this, 0, 0, path);
    m_loadingMovies.push_back(String(path));
    const bool read = movie->read(file);
    m_loadingMovies.resize(m_loadingMovies.size() - 1);
    if (read) return movie;
    delete movie;
    return nullptr;
}

bool Player::isLoadingMovie(const String& path) const {
    for (const String& loading : m_loadingMovies) {
        if (loading == path) return true;
    }
    return false;
}

Character* Player::createSpriteInstance(MovieDefinitionSub* def, Character* root, Character* parent, int id) {
    SpriteInstance* sprite = new SpriteInstance(this, def, root, parent, id);
    if (def) def->instanciateRegisteredClass(sprite);
    return sprite;
}

GenericCharacter* Player::createGenericCharacter(CharacterDef* def, Character* parent, int id) {
    return GenericCharacterPool::instance().acquireObject(this, def, parent, id);
}

void Player::setStage(ASObject* stage) { m_stage = stage; }

void Player::notifyFSCommand(const char* command, const char* args) {
    if (m_renderFX) m_renderFX->notifyFSCommand(command, args);
}

void Player::setRoot(Root* root) { m_root = root; }

void Player::setAsGarbage() {
    if (m_sweepState != SWEEP_IDLE) {
        clearGarbageWait();
        // A clear-all pass that the finished sweep asked for is not run.
        m_sweepState = SWEEP_IDLE;
    }
    ++m_epoch;
    m_sweepState = SWEEP_RUNNING;
    m_sweepCursor = m_heap.size() - 1;
    m_survivor = false;
}

void Player::clearGarbage(int64_t deadline) {
    if (m_sweepState == SWEEP_RUNNING)
        sweepBatches(deadline);
    else if (m_sweepState == SWEEP_CLEAR_ALL)
        clearAllBatches(deadline);
}

void Player::clearGarbageWait() { clearGarbage(INT64_MAX); }

void Player::sweepBatches(int64_t deadline) {
    for (;;) {
        if (m_sweepCursor < 0) break;
        if (m_sweepCursor >= m_heap.size()) return;
        for (int step = 0; step < kSweepBatch && m_sweepCursor >= 0; ++step) {
            ASObject* object = m_heap[m_sweepCursor].get_ptr();
            if (object && object->getEpoch() < m_epoch && (m_clearingHeap || object->getPinCount() == 0)) {
                // Held while its references go, so that the heap's reference is the one
                // that frees it.
                smart_ptr<ASObject> hold(object);
                object->clearRefs(m_epoch);
                if (object->getRefCount() > 2) m_survivor = true;
                const int last = m_heap.size() - 1;
                if (m_sweepCursor != last) m_heap[m_sweepCursor] = m_heap[last];
                m_heap.resize(last);
            }
            --m_sweepCursor;
        }
        if (timer::getMilliseconds() > deadline && m_sweepCursor >= 0) return;
    }
    if (m_survivor) {
        m_sweepState = SWEEP_CLEAR_ALL;
        m_sweepCursor = m_heap.size() - 1;
    } else {
        m_sweepState = SWEEP_IDLE;
    }
}

void Player::clearAllBatches(int64_t deadline) {
    if (m_sweepCursor < 0 || m_sweepCursor >= m_heap.size()) {
        m_sweepState = SWEEP_IDLE;
        return;
    }
    for (;;) {
        for (int step = 0; step < kSweepBatch; ++step) {
            if (m_sweepCursor < 0) return;
            if (ASObject* object = m_heap[m_sweepCursor].get_ptr()) object->clearRefs(m_epoch);
            --m_sweepCursor;
        }
        if (timer::getMilliseconds() > deadline) return;
    }
}

void Player::clearHeap() {
    m_clearingHeap = true;
    m_pinned.resize(0);
    setAsGarbage();
    for (int i = 0; i < m_heap.size(); ++i) {
        if (ASObject* object = m_heap[i].get_ptr()) object->setEpoch(-1);
    }
    clearGarbageWait();
    m_sweepState = SWEEP_CLEAR_ALL;
    m_sweepCursor = m_heap.size() - 1;
    clearGarbageWait();
    m_sweepState = SWEEP_IDLE;
    m_heap.resize(0);
    m_clearingHeap = false;
}

void Player::addPinned(ASObject* object) {
    if (object && !m_clearingHeap) m_pinned.push_back(object);
}

void Player::removePinned(ASObject* object) {
    for (int i = 0; i < m_pinned.size(); ++i) {
        if (m_pinned[i] != object) continue;
        m_pinned[i] = m_pinned[m_pinned.size() - 1];
        m_pinned.resize(m_pinned.size() - 1);
        return;
    }
}

void Player::markPinned() {
    for (int i = 0; i < m_pinned.size(); ++i) m_pinned[i]->thisAlive();
}

bool Player::enterMark(ASObject* object) {
    if (m_markDepth >= kMaxMarkDepth) {
        m_pendingMarks.push_back(object);
        return false;
    }
    ++m_markDepth;
    return true;
}

void Player::leaveMark() {
    --m_markDepth;
    if (m_markDepth > 0 || m_drainingMarks) return;
    m_drainingMarks = true;
    while (m_pendingMarks.size() > 0) {
        ASObject* object = m_pendingMarks.back();
        m_pendingMarks.resize(m_pendingMarks.size() - 1);
        object->thisAlive();
    }
    m_drainingMarks = false;
}

}  // namespace swf
