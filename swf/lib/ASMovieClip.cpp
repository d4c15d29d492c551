#include "swf/lib/ASMovieClip.h"

#include <cmath>

#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/Rect.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASStage.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/NativeMethodTable.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

ASObject* newScriptClip(Player* player) {
    if (!player) return nullptr;
    return player->createSpriteInstance(createEmptyMovie(player), nullptr, nullptr, 0);
}

void executeFirstFrame(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_SPRITE)) return;
    static_cast<Character*>(call.thisPtr)->executeFrameTags(0, false);
}

SpriteInstance* thisClip(const FunctionCall& call) {
    ASObject* self = call.thisPtr;
    return self && self->is(AS_SPRITE) ? static_cast<SpriteInstance*>(self) : nullptr;
}

void play(const FunctionCall& call) {
    if (SpriteInstance* clip = thisClip(call)) clip->setPlayState(Character::PLAY);
}

void stop(const FunctionCall& call) {
    if (SpriteInstance* clip = thisClip(call)) clip->setPlayState(Character::STOP);
}

// A jump past either end is refused by gotoFrame, which stops the clip all the same.
void nextFrame(const FunctionCall& call) {
    SpriteInstance* clip = thisClip(call);
    if (!clip) return;
    smart_ptr<Character> hold(clip);
    if (clip->getCurrentFrame() < clip->getFrameCount()) clip->gotoFrame(clip->getCurrentFrame() + 1);
    clip->setPlayState(Character::STOP);
}

void prevFrame(const FunctionCall& call) {
    SpriteInstance* clip = thisClip(call);
    if (!clip) return;
    smart_ptr<Character> hold(clip);
    if (clip->getCurrentFrame() > 0) clip->gotoFrame(clip->getCurrentFrame() - 1);
    clip->setPlayState(Character::STOP);
}

// The frame argument, a frame number or a label, as text; false when there is none (a
// line is logged) or it is neither a string nor a number other than NaN.
bool frameArg(const FunctionCall& call, const char* missing, String* frame) {
    if (call.nargs < 1) {
        logError("%s", missing);
        return false;
    }
    const ASValue& value = call.arg(0);
    if (!value.isString() && !(value.isNumber() && !std::isnan(value.toNumber()))) return false;
    String buffer;
    *frame = value.toString(buffer);
    return true;
}

void gotoAndStop(const FunctionCall& call) {
    SpriteInstance* clip = thisClip(call);
    if (!clip) return;
    String frame;
    if (!frameArg(call, "error: sprite_goto_and_stop needs one arg\n", &frame)) return;
    smart_ptr<Character> hold(clip);
    clip->gotoFrame(frame);
    clip->setPlayState(Character::STOP);
}

void gotoAndPlay(const FunctionCall& call) {
    SpriteInstance* clip = thisClip(call);
    if (!clip) return;
    String frame;
    if (!frameArg(call, "error: sprite_goto_and_play needs one arg\n", &frame)) return;
    smart_ptr<Character> hold(clip);
    if (clip->gotoFrame(frame)) clip->setPlayState(Character::PLAY);
}

// Pairs of a 0-based frame and its script; a value that is no function clears the frame's.
void addFrameScript(const FunctionCall& call) {
    SpriteInstance* clip = thisClip(call);
    if (!clip || call.nargs < 2) return;
    for (int i = 0; i + 1 < call.nargs; i += 2) {
        const int frame = native::integer(call, i);
        clip->addScript(frame, call.arg(i + 1).toFunction());
    }
}

// startDrag(lockCenter, left, top, right, bottom): bounds when anything follows
// lockCenter, the missing edges far out.
void startDrag(const FunctionCall& call) {
    SpriteInstance* clip = thisClip(call);
    if (!clip) return;
    Root* root = clip->getRoot();
    if (!root) return;
    const bool lockCenter = call.nargs > 0 && call.arg(0).toBool();
    const bool bounded = call.nargs > 1;
    auto edge = [&](int i, double fallback) {
        return static_cast<float>(call.nargs > i ? call.arg(i).toNumber() : fallback);
    };
    Rect bounds;
    if (bounded) bounds = Rect(edge(1, 0), edge(3, 9999), edge(2, -9999), edge(4, 9999));
    root->startDrag(clip, lockCenter, bounded, bounds);
}

void stopDrag(const FunctionCall& call) {
    SpriteInstance* clip = thisClip(call);
    if (!clip) return;
    Root* root = clip->getRoot();
    if (root && root->getDragState().m_character.get_ptr() == clip) root->stopDrag();
}

}  // namespace

ASObject* ASGenericCharacter::newOp(Player* player) { return newScriptClip(player); }

void ASGenericCharacter::init(const FunctionCall& call) { executeFirstFrame(call); }

ASObject* ASMovieClip::newOp(Player* player) { return newScriptClip(player); }

void ASMovieClip::init(const FunctionCall& call) { executeFirstFrame(call); }

ASClass* ASMovieClip::createClass(ASPackage* package) {
    Player* player = package->getPlayer();
    ASClass* sprite = package->findClass(String("Sprite"), true);
    ASClass* cls = new ASClass(player, sprite, String("MovieClip"), &ASMovieClip::newOp,
                               nativeFunctionValue(player, &ASMovieClip::init), nullptr);
    static const NativeMethod natives[] = {
        {"addFrameScript", &addFrameScript},
        {"startDrag", &startDrag},
        {"stopDrag", &stopDrag},
        {"play", &play},
        {"stop", &stop},
        {"gotoAndPlay", &gotoAndPlay},
        {"gotoAndStop", &gotoAndStop},
        {"nextFrame", &nextFrame},
        {"prevFrame", &prevFrame},
    };
    addNativeMethods(cls, natives);
    return cls;
}

}  // namespace swf
