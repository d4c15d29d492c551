/*
 * Runs a movie clip's timeline: it executes each frame's tags against the display list, queues the
 * actions and scripts they bring, and runs them in a fixed order once per advance. Frame tags fill
 * m_actionList through addActionBuffer, while setFrameScript arms a frame's ActionScript 3
 * function; doActions later drains both. A jump rebuilds the display list at once but moves its
 * work to m_gotoActionList and m_pendingScript, which the next advance runs before it steps the
 * frame. Placement calls look characters up in the definition and hand the instances to the
 * display list. Since scripts can re-enter or drop the clip, methods that run them hold a
 * reference to it and empty a queue before running what was in it.
 */
#include "swf/runtime/SpriteInstance.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASString.h"
#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/CallMethod.h"
#include "swf/core/ExecuteActions.h"
#include "swf/core/ExecuteTag.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/StackArray.h"
#include "swf/core/SwfEvent.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASGraphics.h"
#include "swf/lib/ASTransform.h"
#include "swf/render/RenderCache.h"
#include "swf/runtime/PlacementBudget.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/PlayerLimits.h"
#include "swf/runtime/Root.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ActionBuffer.h"
#include "swf/vm/AbcDef.h"
#include "swf/vm/EventId.h"

namespace swf {

namespace {

// Batches of goto actions one advance runs before the rest waits for the next one.
constexpr int kGotoBatches = 12;
// callFrameActions nested in the actions it runs.
constexpr int kMaxCallFrameDepth = 32;
// Room for the buffers of one run without allocating.
constexpr int kInlineBuffers = 32;
// Environments made for one script call.
constexpr int kScriptStack = 1000;

// The place key of a tag: depth << 16 | id.
int depthOfKey(int key) { return key >> 16; }

// A clip without a player counts as not ActionScript 3.
bool isAS3Player(const Character* clip) {
    Player* player = clip->getPlayer();
    return player && player->isAS3();
}

}  // namespace

SpriteInstance::SpriteInstance(Player* player, Character* root, Character* parent, int id)
    : SpriteInstance(player, nullptr, root, parent, id) {}

// A null root makes the clip its own root movie. Without a player the clip gets neither a
// constructor nor a class.
SpriteInstance::SpriteInstance(Player* player, MovieDefinitionSub* def, Character* root, Character* parent, int id)
    : ASDisplayObjectContainer(player, parent, id, AS_SPRITE), m_def(def), m_rootMovie(root ? root : this) {
    // The run-once flags, one per frame, exist just for definitions with init actions; elsewhere
    // m_initActions stays null and is tested before use.
    if (def && def->hasInitActions()) {
        m_initActions = new InitActions();
        m_initActions->m_done.resize(getFrameCount());
        for (bool& done : m_initActions->m_done) done = false;
    }
    if (!player) return;
    setCtor(player->getMovieClipConstructor());
    if (player->isAS3()) {
        setMouseEnabled(true);
        if (ASClass* cls = player->getAS3Engine().findClass(String("flash.display"), String("MovieClip"), true))
            setClass(cls);
    }
}

// The frame scripts and the environment were built with placement new on malloc_internal memory,
// so they go through destruct, while the init actions came from plain new. The action lists hold
// pointers to buffers they do not own, so shrinking them frees no buffer.
SpriteInstance::~SpriteInstance() {
    destruct(m_frameScripts);
    m_frameScripts = nullptr;
    delete m_initActions;
    m_initActions = nullptr;
    if (m_environment) destruct(m_environment);
    m_environment = nullptr;
    m_armedScript = nullptr;
    m_pendingScript = nullptr;
    m_actionList.resize(0);
    m_gotoActionList.resize(0);
    m_canvas = nullptr;
    m_libraryMovies.resize(0);
    m_rootMovie = nullptr;
    m_def = nullptr;
}

bool SpriteInstance::is(int typeId) const { return typeId == AS_SPRITE || ASDisplayObjectContainer::is(typeId); }

const char* SpriteInstance::_typeof() { return "movieclip"; }

// The flag is set before any work, so a nested call returns at once. Under ActionScript 3 nothing
// more happens here: the class constructor runs from invokeConstructor when the parent places the
// clip.
ASObject* SpriteInstance::construct() {
    if (m_constructed) return this;
    m_constructed = true;
    if (isAS3Player(this)) return this;
    smart_ptr<Character> hold(this);
    if (m_def) m_def->instanciateRegisteredClass(this);
    getDisplayList().construct();
    return this;
}

// Built on first use and then shared by the action buffers run on this clip, which thus see the
// same environment from one run to the next. Frame scripts, constructors and the entry script get
// a temporary one instead.
ASEnvironment* SpriteInstance::getEnvironment() {
    if (!m_environment) {
        m_environment =
            new (malloc_internal(sizeof(ASEnvironment), MemHint_None)) ASEnvironment(getPlayer(), kScriptStack);
        m_environment->setTarget(this);
    }
    return m_environment;
}

// Drops references to objects whose epoch is older than the given one. A frame script's map entry
// stays but holds null, which setFrameScript has to allow for.
void SpriteInstance::clearRefs(int epoch) {
    ASDisplayObjectContainer::clearRefs(epoch);
    if (m_environment) m_environment->clearRefs(epoch);
    if (m_frameScripts) {
        for (auto it = m_frameScripts->begin(); it != m_frameScripts->end(); ++it) {
            ASFunction* function = it->second.get_ptr();
            if (function && function->getEpoch() < epoch) it->second = nullptr;
        }
    }
    if (m_armedScript && m_armedScript->getEpoch() < epoch) m_armedScript = nullptr;
    if (m_pendingScript && m_pendingScript->getEpoch() < epoch) m_pendingScript = nullptr;
    if (m_transform && m_transform->getEpoch() < epoch) m_transform = nullptr;
    if (m_graphics && m_graphics->getEpoch() < epoch) m_graphics = nullptr;
    if (m_filters && m_filters->getEpoch() < epoch) m_filters = nullptr;
}

// When beginMark refuses, nothing below is visited, which ends the walk on reference cycles such
// as the clip and the environment that targets it. A new collectable field must be added here as
// well as in clearRefs.
void SpriteInstance::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    markListeners();
    markChildren();
    if (m_environment) m_environment->thisAlive();
    if (m_frameScripts) {
        for (auto it = m_frameScripts->begin(); it != m_frameScripts->end(); ++it) {
            if (ASFunction* function = it->second.get_ptr()) function->thisAlive();
        }
    }
    if (m_armedScript) m_armedScript->thisAlive();
    if (m_pendingScript) m_pendingScript->thisAlive();
    if (m_canvas) m_canvas->thisAlive();
    if (m_transform) m_transform->thisAlive();
    if (m_graphics) m_graphics->thisAlive();
    if (m_filters) m_filters->thisAlive();
    endMark();
}

Character* SpriteInstance::getRootMovie() { return m_rootMovie.get_ptr(); }

// Without a definition the clip has a single frame, so frame 0 is the one valid jump target and
// playing never steps.
int SpriteInstance::getFrameCount() const { return m_def ? m_def->getFrameCount() : 1; }

int SpriteInstance::getLoadingFrame() const { return m_def ? m_def->getLoadingFrame() : 1; }

void SpriteInstance::setPlayState(PlayState state) {
    m_playState = static_cast<uint8_t>(state);
    notifyNeedAdvance();
}

// Switching the handler off needs no wake-up: advance then just stops raising the flag on its
// account.
void SpriteInstance::setHasEnterFrameHandler(bool has) {
    m_hasEnterFrame = has;
    if (has) notifyNeedAdvance();
}

// The frame step.

bool SpriteInstance::waitsForNextAdvance() {
    // A negative m_loadAdvance means no wait. Otherwise the clip sits out the advance whose number
    // was stored, and the first call under another number resets the field to -1 so the test is
    // not repeated.
    if (m_loadAdvance < 0) return false;
    Player* player = getPlayer();
    if (player && player->getLimits().getAdvance() == m_loadAdvance) return true;
    m_loadAdvance = -1;
    return false;
}

// Order matters here: jump work first, then the frame step, the enter-frame event, the new frame's
// actions, and the children last. The first advance neither steps nor sends the enter-frame event,
// so the clip starts on its current frame instead of skipping it.
void SpriteInstance::advance(float deltaSeconds) {
    if (waitsForNextAdvance()) {
        setNeedsAdvance(true);
        return;
    }
    smart_ptr<Character> hold(this);
    PlacementBudget budget;
    if (!m_hasAdvanced) {
        construct();
        // The root's onLoad comes from its Root, after the first frame's actions ran.
        Root* root = getRoot();
        if (!root || root->getRootMovie() != this) onEvent(EventId(EventId::LOAD));
    }
    // A hidden clip leaves before the flag below is recomputed, so a request for another advance
    // is not lost while it is hidden.
    if (!isVisible() && m_hasAdvanced) return;

    // The flag restarts from the goto list and later steps raise it again where needed. A stopped
    // clip with no queued work, no enter-frame handler and idle children can thus drop out of
    // advancing.
    setNeedsAdvance(m_gotoActionList.size() > 0);
    doMouseDrag();
    runGotoActions();

    // Cleared before the call, because the script may itself jump and set a new pending script.
    // That one is kept for the next advance.
    if (smart_ptr<ASFunction> pending = m_pendingScript) {
        m_pendingScript = nullptr;
        callFrameScript(pending.get_ptr());
    }

    // Playing keeps a clip of several frames advancing; a single-frame clip does not ask for more
    // on that ground.
    if (m_playState == PLAY) {
        if (getFrameCount() > 1) setNeedsAdvance(true);
        if (m_hasAdvanced) enterNextFrame();
    }

    // The handler sees the display list of the new frame but runs before that frame's own actions,
    // which doActions starts next.
    if (m_hasEnterFrame) {
        if (m_hasAdvanced) onEvent(EventId(EventId::ENTER_FRAME));
        setNeedsAdvance(true);
    }

    doActions();

    if (getDisplayList().advance(deltaSeconds)) setNeedsAdvance(true);
    m_hasAdvanced = true;
}

// Each batch may jump again and refill the list, so the loop runs until it is empty or the limit
// is reached. With the limit at 12, the twelfth batch brings the counter to 0 and whatever it
// queued stays for the next advance, which keeps endless mutual jumps from hanging the player.
void SpriteInstance::runGotoActions() {
    int batches = kGotoBatches;
    while (m_gotoActionList.size() > 0) {
        runActionList(m_gotoActionList);
        if (--batches == 0) {
            if (m_gotoActionList.size() > 0) {
                logMsg("stop recursive loop gotoAndPlay/gotoAndStop (more than 10)\n");
                setNeedsAdvance(true);
            }
            return;
        }
    }
}

// Steps one frame and wraps: with 5 frames, frame 4 gives 5, which becomes 0. A single-frame clip
// gets 0 again and returns, so its tags are not run anew on each advance.
void SpriteInstance::enterNextFrame() {
    const int count = getFrameCount();
    int next = m_currentFrame + 1;
    if (next >= count) next = 0;
    if (next == m_currentFrame) return;
    m_currentFrame = static_cast<uint16_t>(next);
    if (next == 0 && count > 1) {
        // Looping: what frame 0 does not place goes.
        array<int> depths;
        // The definition cannot be null here, since a clip without one reports a single frame.
        const array<ExecuteTag*>& tags = m_def->getPlaylist(0);
        for (int i = 0; i < tags.size(); ++i) {
            // Tags that place nothing answer -1. A tag for depth 3 and id 7 has the key 196615,
            // and shifting that right by 16 gives back depth 3.
            const int key = tags[i]->getDepthIdOfReplaceOrAddTag();
            if (key != -1) depths.push_back(depthOfKey(key));
        }
        getDisplayList().clear_unaffected(depths);
    }
    executeFrameTags(m_currentFrame, false);
    setNeedsAdvance(true);
}

// The buffers are copied out and the list emptied before the first one runs. Actions queued during
// the run therefore land in a clean list, and a jump that overwrites the list does not cut this
// batch short.
void SpriteInstance::runActionList(array<ActionBuffer*>& list) {
    if (list.size() == 0) return;
    smart_ptr<Character> hold(this);
    stack_array<ActionBuffer*, kInlineBuffers> copy(list.size());
    for (int i = 0; i < list.size(); ++i) copy.push_back(list[i]);
    list.resize(0);
    executeActions(getEnvironment(), copy);
}

// The function is held as well as the clip, because the script may replace its own entry or clear
// the field it came from. The clip is passed as this, with no arguments.
void SpriteInstance::callFrameScript(ASFunction* function) {
    Player* player = getPlayer();
    if (!function || !player) return;
    smart_ptr<Character> hold(this);
    smart_ptr<ASFunction> holdFunction(function);
    ASEnvironment env(player, kScriptStack);
    call_method(ASValue(function), &env, ASValue(static_cast<ASObject*>(this)), 0, env.getTopIndex(),
                "<Frame Script>");
}

// Frame tags.

void SpriteInstance::executeFrameTags(int frame, bool stateOnly) {
    // A frame outside the range does nothing at all; it does not even disarm the current frame
    // script.
    if (!m_def || frame < 0 || frame >= getFrameCount()) return;
    smart_ptr<Character> hold(this);
    PlacementBudget budget;
    // The tag arrays belong to the definition, so it is held while the loops below use references
    // into it.
    smart_ptr<MovieDefinitionSub> def(m_def);

    // Init tags are not limited by stateOnly: a forward jump that merely passes a frame still runs
    // them. Once they have run, the frame's flag keeps a loop or a later jump from running them
    // again.
    if (m_initActions && frame < m_initActions->m_done.size() && !m_initActions->m_done[frame]) {
        const array<ExecuteTag*>& inits = def->getInitActions(frame);
        if (inits.size() > 0) {
            for (int i = 0; i < inits.size(); ++i) inits[i]->execute(this);
            m_initActions->m_done[frame] = true;
        }
        // What is queued at this point moves to the init buffers, which doInitActions runs. The
        // playlist below then starts with an empty list, so its actions do not mix with the init
        // actions.
        for (int i = 0; i < m_actionList.size(); ++i) m_initActions->m_buffers.push_back(m_actionList[i]);
        m_actionList.resize(0);
    }

    const array<ExecuteTag*>& tags = def->getPlaylist(frame);
    for (int i = 0; i < tags.size(); ++i) {
        if (stateOnly)
            tags[i]->executeState(this);
        else
            tags[i]->execute(this);
    }
    // Passed frames arm their script too, but each call replaces the previous one, so after a jump
    // the target's script is the one left.
    setFrameScript(frame);
}

// Undoes a frame by walking its tags from last to first, so a tag is reversed before the earlier
// ones it may build on.
void SpriteInstance::executeFrameTagsReverse(int frame) {
    if (!m_def || frame < 0 || frame >= getFrameCount()) return;
    smart_ptr<Character> hold(this);
    smart_ptr<MovieDefinitionSub> def(m_def);
    const array<ExecuteTag*>& tags = def->getPlaylist(frame);
    for (int i = tags.size() - 1; i >= 0; --i) tags[i]->executeStateReverse(this, frame);
}

// Applies just the removals of a frame, leaving its placements and actions alone.
void SpriteInstance::executeRemoveTags(int frame) {
    if (!m_def || frame < 0 || frame >= getFrameCount()) return;
    smart_ptr<Character> hold(this);
    smart_ptr<MovieDefinitionSub> def(m_def);
    const array<ExecuteTag*>& tags = def->getPlaylist(frame);
    for (int i = 0; i < tags.size(); ++i) {
        if (tags[i]->isRemoveTag()) tags[i]->executeState(this);
    }
}

// Searches backwards from the frame before the given one, and from the last tag to the first
// within each frame, so the match is the latest placement. For frame 5, depth 3 and id 7 it looks
// for key 196615 in frames 4 down to 0. Null means no earlier frame placed that pair.
ExecuteTag* SpriteInstance::findPreviousReplaceOrAddTag(int frame, int depth, int id) {
    if (!m_def) return nullptr;
    const int key = (depth << 16) | (id & 0xffff);
    if (frame > getFrameCount()) frame = getFrameCount();
    for (int f = frame - 1; f >= 0; --f) {
        const array<ExecuteTag*>& tags = m_def->getPlaylist(f);
        for (int i = tags.size() - 1; i >= 0; --i) {
            if (tags[i]->getDepthIdOfReplaceOrAddTag() == key) return tags[i];
        }
    }
    return nullptr;
}

// Jumps.

bool SpriteInstance::gotoFrame(int target) {
    // Frames count from 0 here. A bad target fails but still stops the clip, while a jump to the
    // current frame succeeds without running its tags again.
    if (target < 0 || target >= getFrameCount()) {
        m_playState = STOP;
        return false;
    }
    if (target == m_currentFrame) {
        m_playState = STOP;
        return true;
    }
    smart_ptr<Character> hold(this);

    // Actions of the frame being left that have not run yet go first in the goto list. This
    // assignment replaces any older goto work still waiting.
    m_gotoActionList = m_actionList;
    m_actionList.resize(0);
    m_pendingScript = m_armedScript;
    m_armedScript = nullptr;

    // Going back from 7 to 4 reverses frames 7, 6 and 5; going forward from 2 to 6 applies the
    // state of 3, 4 and 5. In both cases the target itself is then executed in full.
    if (target < m_currentFrame) {
        for (int f = m_currentFrame; f > target; --f) executeFrameTagsReverse(f);
    } else {
        for (int f = m_currentFrame + 1; f < target; ++f) executeFrameTags(f, true);
    }
    // Discards anything the passed frames queued, so the actions that follow come from the target
    // alone.
    m_actionList.resize(0);
    executeFrameTags(target, false);

    m_currentFrame = static_cast<uint16_t>(target);
    // A jump leaves the clip stopped whichever way it went; a caller that wants it to play must
    // set the play state afterwards.
    m_playState = STOP;
    for (int i = 0; i < m_actionList.size(); ++i) m_gotoActionList.push_back(m_actionList[i]);
    m_actionList.resize(0);
    // The target's script must leave m_armedScript, because a frame step in the next advance would
    // disarm it before doActions could run it. As the pending script it runs ahead of that step.
    m_pendingScript = m_armedScript;
    m_armedScript = nullptr;

    // Under ActionScript 3 children brought in by the jump are constructed now, so the calling
    // script can use them right away.
    if (isAS3Player(this)) getDisplayList().construct();
    notifyNeedAdvance();
    invalidateRenderCache();
    return true;
}

// Numeric text counts frames from 1, so "5" goes to frame 4 and "0" becomes -1 and fails. The
// negated comparison also catches NaN, and it keeps huge values away from the cast to int. Other
// text is taken as a label.
bool SpriteInstance::gotoFrame(const String& frame) {
    double number = 0;
    if (ASString::toNumber(&number, frame.c_str())) {
        if (!(std::fabs(number) < 65536.0)) return gotoFrame(-1);
        return gotoFrame(static_cast<int>(number) - 1);
    }
    return gotoLabeledFrame(StringI(frame));
}

// An unknown label leaves the play state as it was, unlike a number out of range, which stops the
// clip.
bool SpriteInstance::gotoLabeledFrame(const StringI& label) {
    const int frame = getFrameIdFromLabel(label);
    if (frame < 0) return false;
    return gotoFrame(frame);
}

int SpriteInstance::getFrameIdFromLabel(const StringI& label) const {
    int frame = -1;
    if (!m_def || !m_def->getLabeledFrame(label, &frame)) return -1;
    return frame;
}

// Actions.

void SpriteInstance::addActionBuffer(ActionBuffer* buffer) {
    if (buffer) m_actionList.push_back(buffer);
}

// Runs the given buffers at once and leaves the clip's own queue untouched.
void SpriteInstance::doActions(const array<ActionBuffer*>& buffers) {
    if (buffers.size() == 0) return;
    smart_ptr<Character> hold(this);
    executeActions(getEnvironment(), buffers);
}

// Runs the queued actions before the armed script. The script field is cleared first, so a script
// armed during the call survives for a later run.
void SpriteInstance::doActions() {
    if (m_actionList.size() > 0) {
        setNeedsAdvance(true);
        runActionList(m_actionList);
    }
    if (smart_ptr<ASFunction> armed = m_armedScript) {
        m_armedScript = nullptr;
        callFrameScript(armed.get_ptr());
    }
}

// The entry script runs before the queued init actions. Those are copied out and cleared first, so
// a second call does not repeat them and newly queued ones are not lost.
void SpriteInstance::doInitActions() {
    smart_ptr<Character> hold(this);
    Player* player = getPlayer();
    if (player && player->isAS3() && m_def && m_def->is(AS_MOVIE_DEF)) {
        abc_def* block = static_cast<MovieDefImpl*>(m_def.get_ptr())->getABC();
        if (AS3Function* entry = block ? block->getEntryScript() : nullptr) {
            smart_ptr<ASFunction> holdEntry(entry);
            // The entry script runs on its record's global; the clip is the document
            // class's this, not the script's.
            smart_ptr<ASObject> global(block->getEntryGlobal());
            ASEnvironment env(player, kScriptStack);
            call_method(ASValue(static_cast<ASObject*>(entry)), &env, ASValue(global.get_ptr()), 0,
                        env.getTopIndex(), "<Entry Script>");
        }
    }
    if (m_initActions && m_initActions->m_buffers.size() > 0) {
        stack_array<ActionBuffer*, kInlineBuffers> buffers(m_initActions->m_buffers.size());
        for (int i = 0; i < m_initActions->m_buffers.size(); ++i) buffers.push_back(m_initActions->m_buffers[i]);
        m_initActions->m_buffers.resize(0);
        executeActions(getEnvironment(), buffers);
    }
}

// The class is read after the registered class has been instantiated, so the constructor comes
// from whatever class the clip has by then. Without a class or a constructor the call ends
// quietly.
void SpriteInstance::invokeConstructor() {
    Player* player = getPlayer();
    if (!player) return;
    smart_ptr<Character> hold(this);
    if (m_def) m_def->instanciateRegisteredClass(this);
    ASClass* cls = getClass();
    ASFunction* constructor = cls ? cls->getConstructor() : nullptr;
    if (!constructor) return;
    smart_ptr<ASFunction> holdConstructor(constructor);
    ASEnvironment env(player, kScriptStack);
    call_method(ASValue(static_cast<ASObject*>(constructor)), &env, ASValue(static_cast<ASObject*>(this)), 0,
                env.getTopIndex(), "<constructor>");
}

// Runs the actions of another frame without going there: the current frame, the play state and the
// placements of that frame are left out of it. NaN and values of 65536 or more fail the comparison
// and become -1, which is reported as an unknown frame.
void SpriteInstance::callFrameActions(const ASValue& frameValue) {
    if (!m_def) return;
    int frame = -1;
    if (frameValue.isString()) {
        frame = getFrameIdFromLabel(StringI(frameValue.toString()));
        if (frame < 0) {
            const double number = frameValue.toNumber();
            frame = std::fabs(number) < 65536.0 ? static_cast<int>(number) : -1;
        }
    } else {
        const double number = frameValue.toNumber();
        frame = std::fabs(number) < 65536.0 ? static_cast<int>(number) - 1 : -1;
    }
    if (frame < 0 || frame >= getFrameCount()) {
        String buffer;
        logError("error: call_frame('%s') -- unknown frame\n", frameValue.toString(buffer).c_str());
        return;
    }
    // A frame whose actions call the same frame again would otherwise recurse until the native
    // stack ran out.
    if (m_callFrameDepth >= kMaxCallFrameDepth) {
        logError("error: call_frame('%d') -- nested deeper than %d\n", frame + 1, kMaxCallFrameDepth);
        return;
    }
    smart_ptr<Character> hold(this);
    smart_ptr<MovieDefinitionSub> def(m_def);
    ++m_callFrameDepth;
    // Work already queued stays put. With 2 buffers waiting and 3 added by the tags, first is 2,
    // and the loop removes and runs index 2 until the size is back to 2. Buffers added by a
    // running action are run too; if an action jumps, gotoFrame takes over the rest and the loop
    // ends.
    const int first = m_actionList.size();
    const array<ExecuteTag*>& tags = def->getPlaylist(frame);
    for (int i = 0; i < tags.size(); ++i) {
        if (tags[i]->isActionTag()) tags[i]->execute(this);
    }
    ASEnvironment* env = getEnvironment();
    while (m_actionList.size() > first) {
        ActionBuffer* buffer = m_actionList[first];
        m_actionList.remove(first);
        if (buffer) buffer->execute(env);
    }
    --m_callFrameDepth;
}

// ActionScript 3 frame scripts.

void SpriteInstance::addScript(int frame, ASFunction* function) {
    // The frame index counts from 0, and a second script for the same frame replaces the first.
    // Adding one for the current frame arms it at once, since that frame's tags may already have
    // run.
    if (frame < 0 || frame >= getFrameCount()) return;
    if (!m_frameScripts) m_frameScripts = new (malloc_internal(sizeof(FrameScripts), MemHint_None)) FrameScripts();
    (*m_frameScripts)[frame] = function;
    if (frame == m_currentFrame) setFrameScript(m_currentFrame);
}

void SpriteInstance::setFrameScript(int frame) {
    m_armedScript = nullptr;
    smart_ptr<ASFunction> function;
    // An entry the collector cleared holds no function and arms nothing.
    if (m_frameScripts && m_frameScripts->get(frame, &function) && function) m_armedScript = function;
    notifyNeedAdvance();
}

// The display list.

CharacterDef* SpriteInstance::definitionToPlace(int id, const char* operation) {
    // Common gate for placements by id: characters are tried before bitmaps, and null tells the
    // caller to place nothing. The placement is counted after the last check, so a refused one
    // uses no budget.
    if (!m_def) return nullptr;
    if (!PlacementBudget::hasRoom(operation, id)) return nullptr;
    CharacterDef* def = m_def->getCharacterDef(id);
    if (!def) def = m_def->getBitmapCharacter(id);
    if (!def) {
        logError("sprite::%s(): unknown cid = %d\n", operation, id);
        return nullptr;
    }
    char where[64];
    char object[32];
    std::snprintf(where, sizeof where, "sprite::%s()", operation);
    std::snprintf(object, sizeof object, "cid = %d", id);
    if (!allowsChild(this, 1, 1, where, object)) return nullptr;
    PlacementBudget::count();
    return def;
}

Character* SpriteInstance::addDisplayObject(uint16_t id, const String& name, const array<swf_event*>& events,
                                            int depth, bool replaceIfDepthIsOccupied, const CxForm* cxform,
                                            const Matrix* matrix, const Effect* effect, float ratio,
                                            uint16_t clipDepth) {
    PlacementBudget budget;
    smart_ptr<Character> hold(this);
    DisplayList& list = getDisplayList();
    if (Character* existing = list.getCharacterAtDepth(depth)) {
        // The same id and name at an occupied depth means the object is already there, so it is
        // moved and keeps its state. Null is returned in that case as well as on failure, so it
        // does not by itself mean an error.
        if (existing->getId() == id &&
            (&existing->getName() == &name || std::strcmp(existing->getName().c_str(), name.c_str()) == 0)) {
            moveDisplayObject(depth, cxform, matrix, effect, ratio, clipDepth);
            return nullptr;
        }
    }

    CharacterDef* def = definitionToPlace(id, "addDisplayObject");
    if (!def) return nullptr;
    smart_ptr<CharacterDef> holdDef(def);
    smart_ptr<Character> child(def->createCharacterInstance(this, id));
    if (!child) return nullptr;
    if (name.length() > 0) child->setName(name);
    // Handlers are attached before the child enters the list and gets its construct event, so they
    // are in place when that event arrives. A handler that is no standard member, or is refused as
    // one, is stored under its name.
    for (int i = 0; i < events.size(); ++i) {
        const swf_event* event = events[i];
        if (!event) continue;
        const StringI& handler = event->m_event.get_function_name();
        const as_standard_member member = getStandardMemberID(handler);
        if (member < 0 || !child->setStandardMember(member, event->m_method)) child->setMemberByName(handler, event->m_method);
    }
    list.addDisplayObject(child.get_ptr(), depth, replaceIfDepthIsOccupied, cxform, matrix, effect, ratio, clipDepth);
    child->onEvent(EventId(EventId::CONSTRUCT));
    // The constructor runs after placement and naming, so its code finds the child already in the
    // display list.
    if (isAS3Player(this) && child->is(AS_SPRITE)) static_cast<SpriteInstance*>(child.get_ptr())->invokeConstructor();
    invalidateRenderCache();
    return child.get_ptr();
}

void SpriteInstance::moveDisplayObject(int depth, const CxForm* cxform, const Matrix* matrix, const Effect* effect,
                                       float ratio, uint16_t clipDepth) {
    getDisplayList().moveDisplayObject(depth, cxform, matrix, effect, ratio, clipDepth);
    invalidateRenderCache();
}

// Creates the new child from the definition. Unlike addDisplayObject it attaches no handlers and
// sends no construct event, but it does run the ActionScript 3 constructor.
void SpriteInstance::replaceDisplayObject(uint16_t id, const char* name, int depth, const CxForm* cxform,
                                          const Matrix* matrix, const Effect* effect, float ratio,
                                          uint16_t clipDepth) {
    PlacementBudget budget;
    CharacterDef* def = definitionToPlace(id, "replaceDisplayObject");
    if (!def) return;
    smart_ptr<Character> hold(this);
    smart_ptr<CharacterDef> holdDef(def);
    smart_ptr<Character> child(def->createCharacterInstance(this, id));
    if (!child) return;
    if (name && *name) child->setName(String(name));
    getDisplayList().replaceDisplayObject(child.get_ptr(), depth, cxform, matrix, effect, ratio, clipDepth);
    if (isAS3Player(this) && child->is(AS_SPRITE)) static_cast<SpriteInstance*>(child.get_ptr())->invokeConstructor();
    invalidateRenderCache();
}

// Takes an instance the caller already made, so it neither uses the placement budget nor runs a
// constructor.
void SpriteInstance::replaceDisplayObject(Character* child, const char* name, int depth, const CxForm* cxform,
                                          const Matrix* matrix, const Effect* effect, float ratio,
                                          uint16_t clipDepth) {
    if (!child) return;
    smart_ptr<Character> hold(this);
    if (name && *name) child->setName(String(name));
    getDisplayList().replaceDisplayObject(child, depth, cxform, matrix, effect, ratio, clipDepth);
    invalidateRenderCache();
}

void SpriteInstance::removeDisplayObject(int depth, int id) {
    smart_ptr<Character> hold(this);
    getDisplayList().removeDisplayObject(depth, id);
}

void SpriteInstance::removeDisplayObject(Character* child) {
    smart_ptr<Character> hold(this);
    invalidateRenderCache();
    ASDisplayObjectContainer::removeDisplayObject(child);
}

// The name is resolved to a depth and id first; an unknown name is ignored.
void SpriteInstance::removeDisplayObject(const String& name) {
    Character* child = getDisplayList().getCharacterByName(name);
    if (!child) return;
    removeDisplayObject(child->getDepth(), child->getId());
    invalidateRenderCache();
}

void SpriteInstance::clearDisplayObjects() {
    smart_ptr<Character> hold(this);
    getDisplayList().clear();
    invalidateRenderCache();
}

int SpriteInstance::getIdAtDepth(int depth) {
    Character* child = getDisplayList().getCharacterAtDepth(depth);
    return child ? child->getId() : -1;
}

int SpriteInstance::getHighestDepth() const {
    // The cast is needed because getDisplayList is not const; the list is just read.
    return const_cast<SpriteInstance*>(this)->getDisplayList().getHighestDepth();
}

// Drawing.

void SpriteInstance::display() {
    if (!isVisible()) return;
    smart_ptr<Character> hold(this);
    // A clip drawn before its first advance gets one now, so that its load event and first actions
    // come before drawing.
    if (!m_hasAdvanced) advance(1.0f);
    ASDisplayObjectContainer::display();
    Custom* custom = getCustom();
    if (custom && custom->m_reflection) drawReflection();
}

// Draws the clip a second time under a changed matrix and color, then puts both back. The caller
// must have checked that getCustom is not null.
void SpriteInstance::drawReflection() {
    Custom* custom = getCustom();
    const Matrix savedMatrix = getMatrix();
    const Matrix* savedMatrixPointer = getMatrixPointer();
    // Whether the clip owns its matrix or points to one decides how it is restored below; setting
    // a value in both cases would cut the link to the pointed-to one.
    const bool ownedMatrix = ownsMatrix();
    const CxForm savedCxForm = getCxForm();
    const CxForm* savedCxFormPointer = getCxFormPointer();
    const bool ownedCxForm = ownsCxForm();

    Matrix mirror;
    // The second coordinate y becomes 2 * distance - y. With a distance of 50, a point at 40 lands
    // at 60, and one at 50 stays where it is.
    mirror.m11 = -1;
    mirror.m12 = 2 * custom->m_reflectionDistance;
    Matrix mirrored = savedMatrix;
    mirrored.concatenate(mirror);
    CxForm faded = savedCxForm;
    // The reflection's alpha scales the clip's own, so 0.8 with a factor of 0.5 draws at 0.4. A
    // product that is not finite draws at 0.
    const float alpha = faded.m_[CxForm::ALPHA][CxForm::MULT] * custom->m_reflectionAlpha;
    faded.m_[CxForm::ALPHA][CxForm::MULT] = std::isfinite(alpha) ? alpha : 0.0f;
    setMatrix(mirrored);
    setCxForm(faded);
    // Cached world values must be recomputed for the mirrored pass, and again after the restore,
    // or later drawing would keep using the mirrored ones.
    setWorldMatrixStale();
    setWorldCxFormStale();
    ASDisplayObjectContainer::display();

    if (ownedMatrix)
        setMatrix(savedMatrix);
    else
        setMatrixPointer(savedMatrixPointer);
    if (ownedCxForm)
        setCxForm(savedCxForm);
    else
        setCxFormPointer(savedCxFormPointer);
    setWorldMatrixStale();
    setWorldCxFormStale();
}

// What the clip answers from its root and its definition.

void SpriteInstance::getMouseState(int* x, int* y, int* buttons) {
    if (Root* root = getRoot()) {
        root->getMouseState(x, y, buttons);
        return;
    }
    Character::getMouseState(x, y, buttons);
}

void SpriteInstance::setBackgroundColor(const Color& color) {
    if (Root* root = getRoot()) root->setBackgroundColor(color);
}

float SpriteInstance::getBackgroundAlpha() const {
    Root* root = getRoot();
    return root ? root->getBackgroundAlpha() : Character::getBackgroundAlpha();
}

float SpriteInstance::getPixelScale() const {
    Root* root = getRoot();
    return root ? root->getPixelScale() : Character::getPixelScale();
}

// Without a root the caller's state is left unchanged, so it should be initialized beforehand.
void SpriteInstance::getDragState(DragState* state) {
    Root* root = getRoot();
    if (root && state) *state = root->getDragState();
}

void SpriteInstance::setDragState(const DragState& state) {
    Root* root = getRoot();
    if (!root) return;
    root->setDragState(state);
    // The dragged object moves in its advance, which it must now get.
    if (Character* dragged = state.m_character.get_ptr()) dragged->notifyNeedAdvance();
}

void SpriteInstance::stopDrag() {
    if (Root* root = getRoot()) root->stopDrag();
}

void SpriteInstance::setFPS(float framesPerSecond) {
    // The frame rate belongs to the root, so setting it on one clip affects the movie as a whole.
    if (Root* root = getRoot()) root->setFrameRate(framesPerSecond);
}

int SpriteInstance::getFileBytes() const {
    // The type test guards the cast: a nested sprite's definition is not a full movie and reports
    // 0 bytes.
    if (!m_def || !m_def->is(AS_MOVIE_DEF)) return 0;
    return static_cast<const MovieDefImpl*>(m_def.get_ptr())->getFileBytes();
}

int SpriteInstance::getLoadedBytes() const {
    if (!m_def || !m_def->is(AS_MOVIE_DEF)) return 0;
    return static_cast<const MovieDefImpl*>(m_def.get_ptr())->getLoadedBytes();
}

MovieDefinition* SpriteInstance::getMovieDefinition() {
    // A definition that is not a full movie is not returned here; the base class answers instead.
    if (m_def && m_def->is(AS_MOVIE_DEF)) return m_def.get_ptr();
    return Character::getMovieDefinition();
}

CharacterDef* SpriteInstance::getCharacterDef() { return m_def.get_ptr(); }

}  // namespace swf
