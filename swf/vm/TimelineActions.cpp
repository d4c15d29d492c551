// The interpreter's actions on display objects: frames and play state of the current
// target, the target itself, clip properties by number, dragging, duplicating and
// removing clips, and URLs (loads into clips, and fscommands for the host).
//
// A timeline action without a current target does nothing (logged once per execution).

#include <cmath>
#include <cstring>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASString.h"
#include "swf/core/Character.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/PropertyNumbers.h"
#include "swf/runtime/StaticString.h"
#include "swf/vm/AS2Integer.h"
#include "swf/vm/ActionCodes.h"
#include "swf/vm/ActionRun.h"

namespace swf {

namespace {

const char kFSCommandPrefix[] = "FSCommand:";
// Has to equal the length of the prefix without its terminator, because the same number limits the
// comparison in isFSCommand and skips the prefix in openUrl.
constexpr int kFSCommandPrefixLength = 10;

// A url shorter than the prefix ends the comparison at its terminator and does not match. Case
// counts, so "fscommand:quit" is loaded like any other URL.
bool isFSCommand(const char* url) { return std::strncmp(url, kFSCommandPrefix, kFSCommandPrefixLength) == 0; }

// Gives null both for a null object and for one of another type, so callers need a single null
// test; the cast runs only after the type check.
Character* asCharacter(ASObject* object) {
    return object && object->is(AS_CHARACTER) ? static_cast<Character*>(object) : nullptr;
}

// A URL for the player: fscommands go to the host, anything else loads into the target.
void openUrl(ActionRun& run, const char* url, const char* targetText, const ASValue& target) {
    if (isFSCommand(url)) {
        // The host gets what follows the prefix: "FSCommand:quit" arrives as "quit", with the
        // target text as its argument. Without a player the command is dropped rather than loaded
        // as a URL.
        if (run.player) run.player->notifyFSCommand(url + kFSCommandPrefixLength, targetText);
        return;
    }
    run.env->loadFile(url, target);
}

}  // namespace

// The two target actions come first and return early, since they must work even when there is no
// current target. The remaining actions share one target lookup and then differ only in the call
// they make on it.
void doTimelineAction(ActionRun& run, int code) {
    if (code == ACTION_SET_TARGET) {
        ActionPayload in = run.payload();
        const char* path = "";
        in.text(&path);
        ASValue target(path);
        run.env->setTarget(target, run.entryTarget.get_ptr());
        return;
    }
    if (code == ACTION_SET_TARGET2) {
        run.require(1);
        ASValue target(run.top(0));
        run.drop(1);
        run.env->setTarget(target, run.entryTarget.get_ptr());
        return;
    }

    ASValue frame;
    if (code == ACTION_CALL) {
        run.require(1);
        // Popped before the target is looked up, so that the operand leaves the stack even when
        // there is no target and the action does nothing.
        frame = run.top(0);
        run.drop(1);
    }
    // The smart pointer holds a reference to the clip until the action is done, so the calls below
    // can't be left with a released object.
    smart_ptr<Character> target(run.timelineTarget());
    if (!target) return;

    switch (code) {
    case ACTION_NEXT_FRAME:
        target->gotoFrame(target->getCurrentFrame() + 1);
        break;
    case ACTION_PREV_FRAME:
        // The neighbouring frame is passed on without a range check here: from frame 0 this asks
        // gotoFrame for -1.
        target->gotoFrame(target->getCurrentFrame() - 1);
        break;
    case ACTION_PLAY:
        target->setPlayState(Character::PLAY);
        break;
    case ACTION_STOP:
        target->setPlayState(Character::STOP);
        break;
    case ACTION_END_DRAG:
        // The drag state is kept by the root movie, where doStartDrag puts it, and not by the clip
        // being dragged.
        if (Character* root = target->getRootMovie()) root->stopDrag();
        break;
    case ACTION_GOTO_FRAME: {
        ActionPayload in = run.payload();
        // The number is an unsigned 16-bit value, 0 to 65535. This action moves the clip without
        // touching its play state, unlike doGotoFrame2.
        const int number = in.u16();
        target->gotoFrame(number);
        break;
    }
    case ACTION_GOTO_LABEL: {
        ActionPayload in = run.payload();
        const char* label = "";
        in.text(&label);
        target->gotoLabeledFrame(StringI(label));
        break;
    }
    case ACTION_CALL:
        target->callFrameActions(frame);
        break;
    default:
        break;
    }
}

void doGotoFrame2(ActionRun& run) {
    ActionPayload in = run.payload();
    const int flags = in.u8();
    run.require(1);
    const ASValue frame(run.top(0));
    // The operand is copied and popped before the target check, which keeps the stack balanced
    // when the function returns early.
    run.drop(1);
    smart_ptr<Character> target(run.timelineTarget());
    if (!target) return;

    bool applied = false;
    if (frame.isString()) {
        const String& text = frame.toString();
        // A label wins over a number: the string "12" first looks for a frame labelled "12", and
        // only when that fails is it parsed and used as frame number 12.
        if (target->gotoLabeledFrame(asStringI(text))) {
            applied = true;
        } else {
            double number = 0;
            if (ASString::toNumber(&number, text.c_str())) {
                target->gotoFrame(as2::toInt32(number));
                applied = true;
            }
        }
    } else if (frame.isNumber() && !std::isnan(frame.toNumber())) {
        // NaN is turned away by the condition above, so such an operand neither moves the clip nor
        // changes its play state.
        target->gotoFrame(as2::toInt32(frame.toNumber()));
        applied = true;
    }
    // Reached with applied still false when the operand named no frame; the clip then goes on
    // playing or stays stopped as before.
    if (applied) target->setPlayState(flags == 0 ? Character::STOP : Character::PLAY);
}

void doGetUrl(ActionRun& run) {
    ActionPayload in = run.payload();
    const char* url = "";
    const char* targetText = "";
    // The payload holds the url first and the target second, so the two reads can't change places.
    in.text(&url);
    in.text(&targetText);
    openUrl(run, url, targetText, ASValue(targetText));
}

void doGetUrl2(ActionRun& run) {
    run.require(2);
    const ASValue target(run.top(0));
    String targetBuffer;
    String urlBuffer;
    // Both texts become Strings of their own before drop(2), so openUrl doesn't depend on stack
    // slots that were given up. The target is kept as a value too: a load uses the value, an
    // fscommand the text.
    const String targetText(target.toString(targetBuffer));
    const String url(run.top(1).toString(urlBuffer));
    run.drop(2);
    openUrl(run, url.c_str(), targetText.c_str(), target);
}

// Operands from the top: target, lock-centre flag, bounded flag, and only when bounded also yMax,
// xMax, yMin, xMin. An invalid target is logged but doesn't return early, because the operands
// still have to be popped.
void doStartDrag(ActionRun& run) {
    run.require(3);
    Character::DragState state;
    smart_ptr<Character> dragged(asCharacter(run.env->findTarget(run.top(0))));
    if (!dragged) logError("error: startDrag of invalid target '%s'.\n", run.top(0).toCStr());
    state.m_character = dragged.get_ptr();
    state.m_lockCenter = run.top(1).toBool();
    state.m_bounded = run.top(2).toBool();
    if (state.m_bounded) {
        // The count is taken from the top again: the three operands already read plus the four
        // bounds beneath them. drop(4) here and drop(3) below together take off all seven.
        run.require(7);
        state.m_xMin = static_cast<float>(run.top(6).toNumber());
        state.m_yMin = static_cast<float>(run.top(5).toNumber());
        state.m_xMax = static_cast<float>(run.top(4).toNumber());
        state.m_yMax = static_cast<float>(run.top(3).toNumber());
        run.drop(4);
    }
    run.drop(3);
    Character* target = run.timelineTarget();
    Character* root = target ? target->getRootMovie() : nullptr;
    // The drag is set on the root of the current target, not of the dragged clip, and only if both
    // were found.
    if (root && dragged) root->setDragState(state);
}

void doCloneSprite(ActionRun& run) {
    run.require(3);
    smart_ptr<Character> source(asCharacter(run.top(2).toObject()));
    // The operand is not a character itself, so its text is looked up as a variable, with the with
    // stack taken into account, and the result has to be a character.
    if (!source) {
        String buffer;
        ASValue named = run.env->getVariable(String(run.top(2).toString(buffer)), run.withStack);
        settleValue(named);
        source = asCharacter(named.toObject());
    }
    String buffer;
    const String name(run.top(1).toString(buffer));
    const int depth = as2::toInt32(run.top(0).toNumber());
    // The operands go before the clone is made, and go even if no source was found.
    run.drop(3);
    if (source) source->cloneDisplayObject(name, depth);
}

void doRemoveSprite(ActionRun& run) {
    run.require(1);
    smart_ptr<Character> clip(asCharacter(run.env->findTarget(run.top(0))));
    run.drop(1);
    if (!clip) return;
    Character* parent = clip->getParent();
    // A clip without a parent, or with a parent that is not a sprite, stays where it is. The smart
    // pointer keeps the clip referenced during its own removal.
    if (parent && parent->is(AS_SPRITE)) parent->removeDisplayObject(clip.get_ptr());
}

void doGetProperty(ActionRun& run) {
    run.require(2);
    const int index = as2::toInt32(run.top(0).toNumber());
    smart_ptr<Character> clip(asCharacter(run.env->findTarget(run.top(1))));
    ASValue value;
    if (clip) value = getProperty(clip.get_ptr(), index);
    settleValue(value);
    run.drop(1);
    // With the index dropped, the slot that held the target takes the result, so two operands
    // become one value. Without a clip that value is a default ASValue.
    run.top(0) = value;
}

void doSetProperty(ActionRun& run) {
    run.require(3);
    smart_ptr<Character> clip(asCharacter(run.env->findTarget(run.top(2))));
    const int index = as2::toInt32(run.top(1).toNumber());
    const ASValue value(run.top(0));
    const int depth = run.stackSize();
    if (clip) setProperty(clip.get_ptr(), index, value);
    // Puts the stack back to its size before setProperty, so that drop(3) takes off the three
    // operands and not something left above them.
    run.env->setStackSize(depth);
    run.drop(3);
}

}  // namespace swf
