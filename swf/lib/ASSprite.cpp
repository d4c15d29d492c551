/*
 * Implements the movie clip methods that control the timeline and report loading, and registers
 * the whole clip method table. Each native first finds its clip through spriteGetPtr and then
 * passes the work to the SpriteInstance; without a clip it does nothing and sets no result. Frame
 * changes come before the change of play state, and the clip is held by a reference across both.
 * storedDepth translates script depths for the display list.
 */
#include "swf/lib/ASSprite.h"

#include <cmath>
#include <cstdint>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASValue.h"
#include "swf/core/DisplayList.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/SpriteDefinition.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/DisplayObjectCasts.h"
#include "swf/lib/NativeArgs.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

namespace {

// The rows of the movie clips' method table, in the table's order.
const StandardMethod kSpriteMethods[] = {
    {"play", &ASSprite::play},
    {"stop", &ASSprite::stop},
    {"gotoAndStop", &ASSprite::gotoAndStop},
    {"gotoAndPlay", &ASSprite::gotoAndPlay},
    {"nextFrame", &ASSprite::nextFrame},
    {"prevFrame", &ASSprite::prevFrame},
    {"getBytesLoaded", &ASSprite::getBytesLoaded},
    {"getBytesTotal", &ASSprite::getBytesTotal},
    {"swapDepths", &ASSprite::swapDepths},
    {"duplicateMovieClip", &ASSprite::duplicateMovieClip},
    {"getDepth", &ASSprite::getDepth},
    {"createEmptyMovieClip", &ASSprite::createEmptyMovieClip},
    {"removeMovieClip", &ASSprite::removeMovieClip},
    {"hitTest", &ASSprite::hitTest},
    {"getBounds", &ASSprite::getBounds},
    {"localToGlobal", &ASSprite::localToGlobal},
    {"globalToLocal", &ASSprite::globalToLocal},
    {"startDrag", &ASSprite::startDrag},
    {"stopDrag", &ASSprite::stopDrag},
    {"loadMovie", &ASSprite::loadMovie},
    {"unloadMovie", &ASSprite::unloadMovie},
    {"getNextHighestDepth", &ASSprite::getNextHighestDepth},
    {"getInstanceAtDepth", &ASSprite::getInstanceAtDepth},
    {"createTextField", &ASSprite::createTextField},
    {"attachMovie", &ASSprite::attachMovie},
    {"beginFill", &ASSprite::beginFill},
    {"endFill", &ASSprite::endFill},
    {"lineTo", &ASSprite::lineTo},
    {"moveTo", &ASSprite::moveTo},
    {"curveTo", &ASSprite::curveTo},
    {"clear", &ASSprite::clear},
    {"lineStyle", &ASSprite::lineStyle},
    {"setFPS", &ASSprite::setFPS},
};

// Frames are named by strings and by numbers that are not NaN.
bool namesFrame(const ASValue& frame) {
    // NaN is refused here because as text it would be looked up as a frame called "NaN".
    return frame.isString() || (frame.isNumber() && !std::isnan(frame.toNumber()));
}

// The frame change of gotoAndPlay and gotoAndStop; whether the frame was found.
bool gotoFrame(SpriteInstance* sprite, const ASValue& frame) {
    String buffer;
    // Numbers become text as well, so 5 and "5" take the same route and the SpriteInstance decides
    // what the text names. The text is a copy and does not depend on the argument during the frame
    // change.
    const String text = frame.toString(buffer);
    return sprite->gotoFrame(text);
}

}  // namespace

void registerSpriteMethods() {
    static bool s_registered = false;
    // Repeated calls return here, so the rows are added once however often registration is
    // requested.
    if (s_registered) return;
    s_registered = true;
    addStandardMethods(BUILTIN_SPRITE_METHOD, kSpriteMethods, sizeof kSpriteMethods / sizeof kSpriteMethods[0]);
}

SpriteInstance* ASSprite::spriteGetPtr(const FunctionCall& call) {
    // A receiver that is not a movie clip is treated like a missing one: the method then acts on
    // the current target, if that is a clip.
    if (SpriteInstance* sprite = asSprite(call.thisPtr)) return sprite;
    return call.env ? asSprite(call.env->get_target()) : nullptr;
}

int ASSprite::storedDepth(double scriptDepth) {
    // The sum is formed in 64 bits because a script depth near 2147483647 plus the offset could
    // overflow an int.
    const int64_t depth = int64_t(native::integer(scriptDepth)) + kDepthOffset;
    // Every depth above the highest becomes the same value, one past it, so callers can recognise
    // a depth out of range with one comparison. There is no such limit at the lower end.
    return depth > DisplayList::kHighestDepth ? DisplayList::kHighestDepth + 1 : static_cast<int>(depth);
}

void ASSprite::ctor(const FunctionCall& call) {
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    // The player creates the clip, so without one the result stays unset.
    if (!player) return;
    Root* root = player->getRoot();
    Character* rootMovie = root ? root->getRootMovie() : nullptr;
    // The clip gets a fresh definition of its own and is attached to the root movie, which is null
    // when the player has no root.
    Character* clip = player->createSpriteInstance(new SpriteDefinition(player, nullptr), rootMovie, rootMovie, 0);
    call.result->setObject(clip);
}

void ASSprite::play(const FunctionCall& call) {
    if (SpriteInstance* sprite = spriteGetPtr(call)) sprite->setPlayState(Character::PLAY);
}

void ASSprite::stop(const FunctionCall& call) {
    if (SpriteInstance* sprite = spriteGetPtr(call)) sprite->setPlayState(Character::STOP);
}

void ASSprite::gotoAndStop(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    if (call.nargs < 1) {
        logError("error: sprite_goto_and_stop needs one arg\n");
        return;
    }
    // A value that names no frame neither moves nor stops the clip.
    if (!namesFrame(call.arg(0))) return;
    // Changing the frame can run code that removes the clip; this reference keeps it valid for
    // setPlayState afterwards.
    smart_ptr<Character> hold(sprite);
    gotoFrame(sprite, call.arg(0));
    // The clip stops even when the frame was not found, unlike gotoAndPlay, which changes the
    // state only on success.
    sprite->setPlayState(Character::STOP);
}

void ASSprite::gotoAndPlay(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    if (call.nargs < 1) {
        logError("error: sprite_goto_and_play needs one arg\n");
        return;
    }
    if (!namesFrame(call.arg(0))) return;
    smart_ptr<Character> hold(sprite);
    // For an unknown frame the play state is left alone, so a stopped clip stays stopped.
    if (gotoFrame(sprite, call.arg(0))) sprite->setPlayState(Character::PLAY);
}

void ASSprite::nextFrame(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    smart_ptr<Character> hold(sprite);
    const int frame = sprite->getCurrentFrame();
    // Frames count from 0 here: in a clip of 10 frames the last is 9, where 9 + 1 < 10 fails and
    // the clip just stops.
    if (frame + 1 < sprite->getFrameCount()) sprite->gotoFrame(frame + 1);
    sprite->setPlayState(Character::STOP);
}

void ASSprite::prevFrame(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    smart_ptr<Character> hold(sprite);
    const int frame = sprite->getCurrentFrame();
    // On frame 0 there is nothing to go back to; the call still stops the clip.
    if (frame > 0) sprite->gotoFrame(frame - 1);
    sprite->setPlayState(Character::STOP);
}

void ASSprite::getBytesLoaded(const FunctionCall& call) {
    if (SpriteInstance* sprite = spriteGetPtr(call)) call.result->setDouble(sprite->getLoadedBytes());
}

void ASSprite::getBytesTotal(const FunctionCall& call) {
    if (SpriteInstance* sprite = spriteGetPtr(call)) call.result->setDouble(sprite->getFileBytes());
}

void ASSprite::setFPS(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    // Any argument count but one is ignored without a log line.
    if (sprite && call.nargs == 1) sprite->setFPS(static_cast<float>(call.arg(0).toNumber()));
}

}  // namespace swf
