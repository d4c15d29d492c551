/*
 * Builds the script globals of a player, loads movies into running roots, makes their display
 * objects and collects the script objects they leave behind. Loading runs from loadFile through
 * createMovie, which files can re-enter for their imports, to an instance whose first frame or
 * Stage is then set up. Collection is a small state machine over one heap, one epoch and one
 * cursor: setAsGarbage opens it, the caller marks what is alive, and repeated clearGarbage calls
 * sweep and, if needed, run a clear-all pass. Teardown drives the same sweep with nothing marked,
 * so that it takes the old heap entries whether reachable or not.
 */
#include "swf/runtime/Player.h"

#include <cstdio>

#include "platform/engine/ScriptEngine.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASString.h"
#include "swf/core/BitmapCharacter.h"
#include "swf/core/Character.h"
#include "swf/core/HostInterface.h"
#include "swf/core/GenericCharacterPool.h"
#include "swf/core/Library.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/Random.h"
#include "swf/core/TagLoaderRegistry.h"
#include "swf/core/TypeIds.h"
#include "swf/core/Timer.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASBoolean.h"
#include "swf/lib/ASBroadcaster.h"
#include "swf/lib/ASColor.h"
#include "swf/lib/ASDate.h"
#include "swf/lib/ASGlobal.h"
#include "swf/lib/ASKey.h"
#include "swf/lib/ASLocalConnection.h"
#include "swf/lib/ASMath.h"
#include "swf/lib/ASMovieClipLoader.h"
#include "swf/lib/ASNetConnection.h"
#include "swf/lib/ASNetStream.h"
#include "swf/lib/ASNumber.h"
#include "swf/lib/ASSelection.h"
#include "swf/lib/ASSound.h"
#include "swf/lib/ASSprite.h"
#include "swf/lib/ASStage.h"
#include "swf/lib/ASTextField.h"
#include "swf/lib/ASTextFormat.h"
#include "swf/lib/FlashObject.h"
#include "swf/runtime/AS2StageObject.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/BitmapInfoFactory.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/File.h"
#include "swf/runtime/RenderFX.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

// One switch for the whole process, while the library it governs belongs to each player: two
// players with caching on still read the same path once each.
bool g_cacheDefinitions = false;

// Scripts call fromCharCode on the String function itself.
void addStringFunctionMembers(Player* player, ASObject* global) {
    static const StringI s_string("String");
    // This finds the function only once "String" is a member of _global, so actionInit has to call
    // it after the rows that add String; earlier, the lookup gives null and nothing is added.
    const ASValue* string = global->findOwnMember(s_string);
    if (ASObject* function = string ? string->toObject() : nullptr)
        function->builtinMember(StringI("fromCharCode"), nativeFunctionValue(player, &ASString::fromCharCode));
}

}  // namespace

// The order matters: actionInit writes into m_global and registers m_movieClipConstructor as
// "MovieClip", so both have to be set before it runs.
Player::Player(PlayerContext* context) {
    if (!context) context = getDefaultContext();
    m_context = context;
    m_as3Engine.init(this);
    m_global = new ASObject(this);
    m_stage = new as_stage(this);
    m_movieClipConstructor = nativeFunctionValue(this, &ASSprite::ctor);
    actionInit();
    if (context) context->addPlayer(this);
    // Stir the shared generator by the low byte of the calendar time.
    const int draws = static_cast<int>(timer::getSysTime() & 0xff);
    // Between 0 and 255 numbers are drawn and thrown away, which moves the generator on without
    // reseeding it.
    for (int i = 0; i < draws; ++i) random::nextRandom();
}

// The player drops its own references first, so that they do not keep objects alive through
// clearHeap. The heap goes before the library because clearLibrary reports every definition with a
// second holder, and a script object still holding one would show up there as a leak. The context
// may have died earlier, hence the test before removePlayer.
Player::~Player() {
    engine::scriptObjectEnded(this);
    m_advanceStack.resize(0);
    m_root = nullptr;
    m_stage = nullptr;
    m_global = nullptr;
    if (PlayerContext* context = m_context.get_ptr()) context->removePlayer(this);
    clearHeap();
    clearLibrary();
    actionClear();
    // The packages keep their classes past the sweep; they go last.
    m_as3Engine.release();
    m_movieClipConstructor.setUndefined();
}

void Player::actionInit() {
    m_startTime = static_cast<uint64_t>(timer::getTicks());
    ASObject* global = m_global.get_ptr();
    if (!global) return;
    global->setEpoch(m_epoch);
    global->reserveMembers(48);
    // Pairs a script name with its native function, so that runs of plain functions can be added
    // by a loop; members that need an init call or a shared value are added singly in between,
    // which keeps the order.
    struct Native {
        const char* name;
        NativeFunction native;
    };
    // The rows of _global, in its order.
    const Native kBefore[] = {{"trace", &ASGlobal::trace}, {"Object", &ASObject::ctor}};
    for (const Native& row : kBefore) global->builtinMember(StringI(row.name), nativeFunctionValue(this, row.native));
    global->builtinMember(StringI("Sound"), nativeFunctionValue(this, &ASSound::ctor));
    global->builtinMember(StringI("Array"), ASValue(arrayInit(this)));
    // The stored value is used here instead of a fresh wrapper, so _global.MovieClip and
    // getMovieClipConstructor give scripts the same constructor.
    global->builtinMember(StringI("MovieClip"), m_movieClipConstructor);
    global->builtinMember(StringI("TextField"), ASValue(textFieldInit(this)));
    const Native kText[] = {{"TextFormat", &ASTextFormat::ctor}, {"MovieClipLoader", &ASMovieClipLoader::ctor}};
    for (const Native& row : kText) global->builtinMember(StringI(row.name), nativeFunctionValue(this, row.native));
    const Native kAfter[] = {{"String", &ASString::ctor},
                             {"Number", &ASNumber::ctor},
                             {"Boolean", &ASBoolean::ctor},
                             {"Color", &ASColor::ctor}};
    for (const Native& row : kAfter) global->builtinMember(StringI(row.name), nativeFunctionValue(this, row.native));
    addStringFunctionMembers(this, global);
    global->builtinMember(StringI("Date"), nativeFunctionValue(this, &ASDate::ctor));
    global->builtinMember(StringI("Selection"), ASValue(selection_init(this)));
    global->builtinMember(StringI("ASSetPropFlags"), nativeFunctionValue(this, &ASGlobal::ASSetPropFlags));
    const Native kNet[] = {{"NetStream", &ASNetStream::ctor},
                           {"NetConnection", &ASNetConnection::ctor},
                           {"LocalConnection", &ASLocalConnection::ctor}};
    for (const Native& row : kNet) global->builtinMember(StringI(row.name), nativeFunctionValue(this, row.native));
    global->builtinMember(StringI("math"), ASValue(mathInit(this)));
    global->builtinMember(StringI("Key"), ASValue(keyInit(this)));
    global->builtinMember(StringI("AsBroadcaster"), ASValue(broadcasterInit(this)));
    global->builtinMember(StringI("flash"), ASValue(flash_init(this)));
    const Native kLater[] = {{"setInterval", &ASGlobal::setInterval},
                             {"clearInterval", &ASGlobal::clearInterval},
                             {"getVersion", &ASGlobal::getVersion},
                             {"parseFloat", &ASNumber::parseFloat},
                             {"parseInt", &ASNumber::parseInt},
                             {"isNaN", &ASNumber::isNaN}};
    for (const Native& row : kLater) global->builtinMember(StringI(row.name), nativeFunctionValue(this, row.native));
    ASValue version;
    version.setString(*m_stringCache.get(String("SWF")));
    global->builtinMember(StringI("$version"), version);
    global->builtinMember(StringI("getActiveController"), nativeFunctionValue(this, &ASGlobal::getActiveController));
}


// The current stamp protects an object made in the middle of a sweep, which takes only entries
// with an older one. Register an object once: a second entry would add a reference, and
// sweepBatches and releaseUnheld both compare the count with exactly 2.
void Player::registerObject(ASObject* object) {
    if (!object) return;
    object->setEpoch(m_epoch);
    m_heap.push_back(smart_ptr<ASObject>(object));
}

void Player::unregisterObject(ASObject* object) {
    // Epochs start at 1 and only grow, so -1 is older than any of them. The object stays in the
    // heap until a sweep reaches it.
    if (object) object->setEpoch(-1);
}

bool Player::isDefinitionCaching() { return g_cacheDefinitions; }

void Player::setDefinitionCaching(bool enabled) { g_cacheDefinitions = enabled; }

MovieDefImpl* Player::createMovie(const char* path) {
    if (!path) path = "";
    if (g_cacheDefinitions) {
        // The library holds definitions of any kind, so the type is tested before the downcast. An
        // entry of another kind is passed over, and the movie is read and stored in its place.
        smart_ptr<CharacterDef> cached;
        if (m_library.get(StringI(path), &cached) && cached && cached->is(AS_MOVIE_DEF))
            return static_cast<MovieDefImpl*>(cached.get_ptr());
    }
    if (!getHostInterface()) {
        logError("error: no host interface; can't create movie,\n");
        return nullptr;
    }
    // The list holds the movies being read at this moment, outermost first. With eight of them
    // open, a ninth nested load is refused, which also ends a cycle of imports.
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
    // The path is listed only while read runs, since imports met there come back into createMovie.
    // It is taken off before the result is looked at, so a failed read does not use up a place in
    // the chain.
    m_loadingMovies.push_back(String(path));
    const bool read = movie->read(file);
    m_loadingMovies.resize(m_loadingMovies.size() - 1);
    if (!read) {
        delete movie;
        return nullptr;
    }
    // From here the library's reference keeps the definition alive. With caching off nothing holds
    // it yet, and the caller has to take the first reference.
    if (g_cacheDefinitions) m_library[StringI(path)] = movie;
    return movie;
}

smart_ptr<Root> Player::loadFile(const char* path) {
    smart_ptr<MovieDefImpl> movie = createMovie(path);
    if (!movie) {
        std::fprintf(stderr, "error: can't create a movie from '%s'\n", path ? path : "");
        return nullptr;
    }
    smart_ptr<Root> root = movie->createInstance();
    Character* rootMovie = root ? root->getRootMovie() : nullptr;
    if (!rootMovie) {
        std::fprintf(stderr, "error: can't create movie instance\n");
        return nullptr;
    }
    // The flag is tested only after the movie has been read and its root made, so it must have its
    // final value by then.
    if (!m_isAS3) {
        rootMovie->executeFrameTags(0, false);
        return root;
    }
    ASObject* stage = m_as3Engine.createObject(String("flash.display"), String("Stage"));
    setStage(stage);
    // The cast is valid only for a real Stage object, so the type is checked first. Whatever
    // createObject gave, null included, has already replaced the player's stage.
    if (stage && stage->is(AS_STAGE)) static_cast<ASStage*>(stage)->setRoot(rootMovie);
    return root;
}

void Player::clearLibrary() {
    for (auto it = m_library.begin(); it != m_library.end(); ++it) {
        CharacterDef* def = it->second.get_ptr();
        // One reference is the library's own, so a count of 2 or more means another holder.
        // Nothing is released until the clear below, so a definition held by another library entry
        // is reported as well.
        if (!def || def->getRefCount() <= 1) continue;
        std::printf("memory leaks is found out: on exit MovieDefinitionSub ref_count > 1\n");
        std::printf("this = 0x%p, ref_count = %d\n", static_cast<void*>(def), def->getRefCount());
    }
    m_library.clear();
}

smart_ptr<CharacterDef> Player::createBitmapCharacter(Character* parent, const char* bitmapName,
                                                      const char* texturePath, int& width, int& height, int) {
    if (!parent || !parent->is(AS_SPRITE)) return nullptr;
    smart_ptr<BitmapInfo> bitmap = createTextureBitmap(bitmapName, texturePath, width, height);
    if (!bitmap) return nullptr;
    return new BitmapCharacter(this, bitmap.get_ptr(), nullptr);
}

smart_ptr<BitmapInfo> Player::createTextureBitmap(const char* bitmapName, const char* texturePath, int& width, int& height) {
    HostInterface* host = getHostInterface();
    if (!host || !texturePath) return nullptr;
    BitmapInfo::Params params;
    params.m_kind = BitmapInfo::KIND_TEXTURE;
    params.m_width = width;
    params.m_height = height;
    params.m_name = bitmapName ? bitmapName : "";
    smart_ptr<BitmapInfo> bitmap = render::createBitmapInfo(params);
    if (!bitmap) return nullptr;
    TextureInfos infos;
    infos.m_width = width;
    infos.m_height = height;
    // The host fills infos with the texture's real sizes. Until it has delivered a texture, width
    // and height are left alone, so a caller that gets null still has the size it asked for.
    TextureHandle texture = host->getTexture(texturePath, infos);
    if (!texture) return nullptr;
    bitmap->setSize(infos.m_width, infos.m_height);
    // The bitmap holds the texture reference the host handed out.
    bitmap->setTexture(texture);
    const int internalWidth = bitmap->getInternalWidth();
    const int internalHeight = bitmap->getInternalHeight();
    // The scale is the host's internal size over the bitmap's own: 256 over 128 gives 2. The
    // division is done in floats because 100 over 128 would be 0 in integers. The tests avoid
    // dividing by zero and leave the bitmap's scale as it was when the host reports no internal
    // size.
    if (internalWidth > 0 && internalHeight > 0) {
        const float scaleU = float(infos.m_internalWidth) / float(internalWidth);
        const float scaleV = float(infos.m_internalHeight) / float(internalHeight);
        if (scaleU > 0 && scaleV > 0) bitmap->setScale(scaleU, scaleV);
    }
    width = infos.m_width;
    height = infos.m_height;
    return bitmap;
}

bool Player::isLoadingMovie(const String& path) const {
    for (const String& loading : m_loadingMovies) {
        if (loading == path) return true;
    }
    return false;
}

Character* Player::createSpriteInstance(MovieDefinitionSub* def, Character* root, Character* parent, int id) {
    SpriteInstance* sprite = new SpriteInstance(this, def, root, parent, id);
    if (def && m_isAS3) def->instanciateRegisteredClass(sprite);
    return sprite;
}

Character* Player::createEditTextCharacter(EditTextCharacterDef* def, Character* parent, int id) {
    return new EditTextCharacter(this, parent, def, id);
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
    // Two collections cannot overlap, as they share the cursor and the survivor flag, so an open
    // one is first run on without a deadline. This can make the call slow.
    if (m_sweepState != SWEEP_IDLE) {
        clearGarbageWait();
        // A clear-all pass that the finished sweep asked for is not run.
        m_sweepState = SWEEP_IDLE;
    }
    // Raising the epoch makes every heap entry stale at once without visiting it: objects stamped
    // 5 are older than epoch 6 until marking stamps them again. The caller must therefore mark
    // before the first clearGarbage, or live objects are swept.
    ++m_epoch;
    m_sweepState = SWEEP_RUNNING;
    m_sweepCursor = m_heap.size() - 1;
    m_survivor = false;
}

// A call works on one state only. A sweep that ends by asking for the clear-all pass leaves that
// pass to the next call, even if time remains.
void Player::clearGarbage(int64_t deadline) {
    if (m_sweepState == SWEEP_RUNNING)
        sweepBatches(deadline);
    else if (m_sweepState == SWEEP_CLEAR_ALL)
        clearAllBatches(deadline);
}

void Player::clearGarbageWait() { clearGarbage(INT64_MAX); }

void Player::finishCollection() {
    // Sweeping, then the clear-all pass, then the call that finds that pass done.
    for (int pass = 0; pass < 3 && m_sweepState != SWEEP_IDLE; ++pass) clearGarbageWait();
}

bool Player::hasOutgrownCollection(int floor) const {
    const int64_t size = m_heap.size();
    // Doubling in 64 bits cannot overflow. With a floor of 1000 and 3000 objects left by the last
    // sweep, 6000 is not yet outgrown but 6001 is; before the first sweep the floor alone decides.
    return size > floor && size > 2 * int64_t(m_heapAfterCollection);
}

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
                // The heap and hold account for 2 references, so a third belongs to someone else.
                // That holder may be a dead object further down that has not been swept yet; the
                // flag is set all the same and costs only an extra pass.
                if (object->getRefCount() > 2) m_survivor = true;
                // The last entry fills the gap, which is harmless because the cursor runs
                // downwards and the entries above it have been visited or were added since. With
                // 10 entries and the cursor at 4, entry 9 moves to 4 and the cursor goes on to 3.
                // The index is taken after clearRefs, in case the heap changed during it.
                const int last = m_heap.size() - 1;
                if (m_sweepCursor != last) m_heap[m_sweepCursor] = m_heap[last];
                m_heap.resize(last);
            }
            --m_sweepCursor;
        }
        // The clock is read after a batch, so even a deadline already past gets one batch done and
        // repeated calls make progress.
        if (timer::getMilliseconds() > deadline && m_sweepCursor >= 0) return;
    }
    m_heapAfterCollection = m_heap.size();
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
            // The state stays at clear-all here, with the cursor at -1; the next call sees that
            // cursor and turns the state to idle.
            if (m_sweepCursor < 0) return;
            if (ASObject* object = m_heap[m_sweepCursor].get_ptr()) object->clearRefs(m_epoch);
            --m_sweepCursor;
        }
        if (timer::getMilliseconds() > deadline) return;
    }
}

// Setting the flag first lets the sweep take pinned objects and makes addPinned do nothing, so the
// emptied set cannot collect pointers to objects about to go.
void Player::clearHeap() {
    m_clearingHeap = true;
    m_pinned.clear();
    setAsGarbage();
    // The size is read again on each turn, so objects registered by endWithPlayer are ended too.
    // They carry the new epoch and outlast the sweep; the resize to 0 below lets them go.
    for (int i = 0; i < m_heap.size(); ++i) {
        if (ASObject* object = m_heap[i].get_ptr()) object->endWithPlayer();
    }
    clearGarbageWait();
    // The clear-all pass is forced whether or not the sweep met a survivor, so that entries still
    // in the heap drop their references before it is emptied.
    m_sweepState = SWEEP_CLEAR_ALL;
    m_sweepCursor = m_heap.size() - 1;
    clearGarbageWait();
    m_sweepState = SWEEP_IDLE;
    m_heap.resize(0);
    m_clearingHeap = false;
}

void Player::releaseUnheld(array<smart_ptr<ASObject>>& candidates) {
    // A running collection keeps its cursor over a heap that does not move under it.
    const bool idle = m_sweepState == SWEEP_IDLE && !m_clearingHeap && m_markDepth == 0;
    hash<ASObject*, bool> unheld;
    for (int i = 0; idle && i < candidates.size(); ++i) {
        ASObject* object = candidates[i].get_ptr();
        // The count of 2 is the candidate's own reference and the heap's. An object listed twice
        // among the candidates has 3 and stays for a later collection.
        if (object && object->getRefCount() == 2 && m_pinned.find_index(object) < 0) unheld[object] = true;
    }
    // Nothing is freed while the heap moves: the candidates hold the objects until the
    // end.
    for (int i = m_heap.size() - 1; i >= 0 && !unheld.isEmpty(); --i) {
        if (unheld.find_index(m_heap[i].get_ptr()) < 0) continue;
        const int last = m_heap.size() - 1;
        if (i != last) m_heap[i] = m_heap[last];
        m_heap.resize(last);
    }
    candidates.resize(0);
}

void Player::addPinned(ASObject* object) {
    // The pins form a set: adding an object twice leaves one entry, and a single removePinned
    // takes it out.
    if (object && !m_clearingHeap) m_pinned[object] = true;
}

void Player::removePinned(ASObject* object) {
    auto it = m_pinned.find(object);
    if (it != m_pinned.end()) m_pinned.erase(it);
}

void Player::markPinned() {
    // Marking must not pin or unpin anything, because the loop is walking the set.
    for (auto it = m_pinned.begin(); it != m_pinned.end(); ++it) it->first->thisAlive();
}

bool Player::enterMark(ASObject* object) {
    // A refused object is queued and the depth is left as it was, so leaveMark may be called only
    // after a true result.
    if (m_markDepth >= kMaxMarkDepth) {
        m_pendingMarks.push_back(object);
        return false;
    }
    ++m_markDepth;
    return true;
}

void Player::leaveMark() {
    --m_markDepth;
    // Each queued object is marked from depth 0, so its own leaveMark comes back here; the flag
    // stops that call from draining inside the drain and nesting deeper. In a chain of 200 objects
    // that each enter once, 64 are marked, the 65th is queued, and the loop goes on with runs of
    // 64, 64 and 8.
    if (m_markDepth > 0 || m_drainingMarks) return;
    m_drainingMarks = true;
    while (m_pendingMarks.size() > 0) {
        ASObject* object = m_pendingMarks.back();
        // The entry is removed before it is marked, because marking can push further objects onto
        // the same queue.
        m_pendingMarks.resize(m_pendingMarks.size() - 1);
        object->thisAlive();
    }
    m_drainingMarks = false;
}

}  // namespace swf
