/*
 * Backs the script classes Sprite and MovieClip, which share allocation and construction and
 * differ in their natives. newOp creates a sprite instance over an empty movie, and init then runs
 * that clip's first frame. The timeline natives of MovieClip reuse the ASSprite methods behind a
 * check of the this object, while addFrameScript does its own check.
 */
#include "swf/lib/ASMovieClip.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASSprite.h"
#include "swf/lib/ASStage.h"
#include "swf/lib/DisplayObjectCasts.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/NativeMethodTable.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

// Both the empty movie and the instance come from the player, so without one the result is null.
ASObject* newScriptClip(Player* player) {
    if (!player) return nullptr;
    return player->createSpriteInstance(createEmptyMovie(player), nullptr, nullptr, 0);
}

void executeFirstFrame(const FunctionCall& call) {
    // The type check has to come before the cast; a this object of another kind is left alone.
    if (!call.thisPtr || !call.thisPtr->is(AS_SPRITE)) return;
    static_cast<Character*>(call.thisPtr)->executeFrameTags(0, false);
}

SpriteInstance* thisClip(const FunctionCall& call) { return asSprite(call.thisPtr); }

// The movie clip method of ActionScript 2, on the call's this object only (never on a
// current target).
template <NativeFunction method>
void onThisClip(const FunctionCall& call) {
    // The call is forwarded unchanged, so method reads the arguments and writes the result itself.
    // It is a template argument because a plain function pointer carries no state: each wrapped
    // method gets a function of its own for the table.
    if (thisClip(call)) method(call);
}

// Pairs of a 0-based frame and its script; a value that is no function clears the frame's.
void addFrameScript(const FunctionCall& call) {
    SpriteInstance* clip = thisClip(call);
    if (!clip || call.nargs < 2) return;
    // An unpaired last argument is dropped: with 5 arguments the pairs are 0 and 1, then 2 and 3,
    // and argument 4 is ignored.
    for (int i = 0; i + 1 < call.nargs; i += 2) {
        const int frame = native::integer(call, i);
        clip->addScript(frame, call.arg(i + 1).toFunction());
    }
}

}  // namespace

ASObject* ASGenericCharacter::newOp(Player* player) { return newScriptClip(player); }

void ASGenericCharacter::init(const FunctionCall& call) { executeFirstFrame(call); }

ASObject* ASMovieClip::newOp(Player* player) { return newScriptClip(player); }

void ASMovieClip::init(const FunctionCall& call) { executeFirstFrame(call); }

ASClass* ASMovieClip::createClass(ASPackage* package) {
    Player* player = package->getPlayer();
    // Sprite must already be in the package, since MovieClip takes it as its base class.
    ASClass* sprite = package->findClass(String("Sprite"), true);
    ASClass* cls = new ASClass(player, sprite, String("MovieClip"), &ASMovieClip::newOp,
                               nativeFunctionValue(player, &ASMovieClip::init), nullptr);
    static const NativeMethod natives[] = {
        {"addFrameScript", &addFrameScript},
        {"startDrag", &onThisClip<&ASSprite::startDrag>},
        {"stopDrag", &onThisClip<&ASSprite::stopDrag>},
        {"play", &onThisClip<&ASSprite::play>},
        {"stop", &onThisClip<&ASSprite::stop>},
        {"gotoAndPlay", &onThisClip<&ASSprite::gotoAndPlay>},
        {"gotoAndStop", &onThisClip<&ASSprite::gotoAndStop>},
        {"nextFrame", &onThisClip<&ASSprite::nextFrame>},
        {"prevFrame", &onThisClip<&ASSprite::prevFrame>},
    };
    addNativeMethods(cls, natives);
    return cls;
}

}  // namespace swf
