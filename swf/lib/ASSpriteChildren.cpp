// The movie clip methods of depths and children, and loading into a clip.

#include <cmath>

#include "swf/core/ASEnvironment.h"
#include "swf/core/DisplayList.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASSprite.h"
#include "swf/lib/DisplayObjectCasts.h"
#include "swf/lib/NativeArgs.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

namespace {

// Any argument as text.
String convertedText(const FunctionCall& call, int i) {
    // Returning by value copies the text, so the result does not depend on the local buffer, which
    // is gone when this function returns.
    String buffer;
    return native::text(call, i, buffer);
}

// Script depth 5 becomes 16389 and 2.7 becomes 16386, because the fraction is cut off before the
// offset is added.
int depthArgument(const FunctionCall& call, int i) { return ASSprite::storedDepth(native::number(call, i)); }

// The init object of duplicateMovieClip and attachMovie gives the new clip its members.
void initialise(Character* clip, const ASValue& init) {
    // Either side may be null: the clip when none was made, the members when the argument is no
    // object. Nothing is copied then.
    ASObject* members = init.toObject();
    if (clip && members) members->copyTo(clip);
}

// Exchanges the places of two clips of one parent.
void swapWith(SpriteInstance* sprite, ASObject* otherObject) {
    // The callers pass whatever object a script named or whatever occupies a depth, so an object
    // that is no movie clip ends here with a log line and nothing moved.
    SpriteInstance* other = asSprite(otherObject);
    if (!other) {
        logError("It is impossible to swap NULL character\n");
        return;
    }
    // A depth has meaning within one parent's display list, so clips of different parents cannot
    // trade places. A clip without a parent is refused for the same reason.
    Character* parent = sprite->getParent();
    if (!parent || other->getParent() != parent) {
        logError("MovieClips should have the same parent\n");
        return;
    }
    // The first depth is kept because setDepth overwrites it. Clips at 16385 and 16390 come out at
    // 16390 and 16385. The parent's list is then told to exchange the two, so that its order goes
    // with the new depths.
    const int depth = sprite->getDepth();
    sprite->setDepth(other->getDepth());
    other->setDepth(depth);
    if (SpriteInstance* parentSprite = asSprite(parent)) parentSprite->getDisplayList().swap_characters(sprite, other);
}

}  // namespace

// An object argument goes straight to swapWith. A number passes the depth check, and then the clip
// moves alone to a free depth or changes places with the occupant.
void ASSprite::swapDepths(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    if (call.nargs != 1) {
        logError("swapDepths needs one arg\n");
        return;
    }
    // The reference keeps the clip alive until the method returns, whatever the changes to the
    // display list release.
    smart_ptr<Character> hold(sprite);
    const ASValue& target = call.arg(0);
    if (target.isObject()) {
        swapWith(sprite, target.toObject());
        return;
    }
    if (!target.isNumber() || std::isnan(target.toNumber())) {
        logError("swapDepths has received invalid arg\n");
        return;
    }
    // The requested depth can lie outside the 16-bit field, so it is checked in its wide form
    // first. After that the narrowed form is needed, because it is what the clip's own depth and
    // the list are compared with.
    const int requested = storedDepth(target.toNumber());
    if (!DisplayList::acceptsDepth(requested, sprite, sprite->getName())) return;
    const int depth = DisplayList::storedDepth(requested);
    // Without this test the clip would be found as the occupant of its own depth and be swapped
    // with itself.
    if (depth == sprite->getDepth()) return;
    SpriteInstance* parent = asSprite(sprite->getParent());
    if (!parent) {
        logError("can't do _root.swapDepths\n");
        return;
    }
    // A free depth needs no partner, so one list change does it. An occupied one goes through
    // swapWith, which leaves both in place when the occupant is no movie clip.
    Character* other = parent->getDisplayList().getCharacterAtDepth(depth);
    if (!other) {
        parent->getDisplayList().change_character_depth(sprite, depth);
        return;
    }
    swapWith(sprite, other);
}

void ASSprite::duplicateMovieClip(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    if (call.nargs < 2) {
        logError("duplicateMovieClip needs 2 or 3 args\n");
        return;
    }
    // The original is held while it is being copied, and the copy is held until the result has it.
    // The copy may be null, and the result is then null.
    smart_ptr<Character> hold(sprite);
    smart_ptr<Character> clone(sprite->cloneDisplayObject(native::heldText(call, 0), depthArgument(call, 1)));
    if (call.nargs == 3) initialise(clone.get_ptr(), call.arg(2));
    call.result->setObject(clone.get_ptr());
}

void ASSprite::getDepth(const FunctionCall& call) {
    // The inverse of storedDepth: stored 16389 reads as 5, and stored 1 reads as -16383.
    if (SpriteInstance* sprite = spriteGetPtr(call)) call.result->setDouble(sprite->getDepth() - ASSprite::kDepthOffset);
}

void ASSprite::createEmptyMovieClip(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    if (call.nargs != 2) {
        logError("createEmptyMovieClip needs 2 args\n");
        return;
    }
    call.result->setObject(sprite->add_empty_movieclip(convertedText(call, 0), depthArgument(call, 1)));
}

void ASSprite::removeMovieClip(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    // A clip whose parent is no movie clip, such as a root movie without a parent, stays where it
    // is.
    if (SpriteInstance* parent = asSprite(sprite->getParent())) {
        // The parent's list may own the last reference, so without this one the clip could be
        // destroyed while its removal is still running.
        smart_ptr<Character> hold(sprite);
        parent->removeDisplayObject(sprite);
    }
}

void ASSprite::getNextHighestDepth(const FunctionCall& call) {
    // Nothing but the offset is applied here: a stored value of 16389 is reported as 5.
    if (SpriteInstance* sprite = spriteGetPtr(call)) call.result->setDouble(sprite->getHighestDepth() - ASSprite::kDepthOffset);
}

void ASSprite::getInstanceAtDepth(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    // A call without a depth gives null, the same answer as an empty depth.
    Character* child = call.nargs >= 1 ? sprite->getDisplayList().getCharacterAtDepth(depthArgument(call, 0)) : nullptr;
    call.result->setObject(child);
}

void ASSprite::createTextField(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    if (call.nargs != 6) {
        logError("createTextField: the number of arguments must be 6\n");
        call.result->setObject(nullptr);
        return;
    }
    // Position and size pass through integers, so a fraction of a pixel in these four arguments
    // does not reach the field.
    auto whole = [&call](int i) { return static_cast<float>(native::integer(call, i)); };
    call.result->setObject(sprite->createTextField(convertedText(call, 0), depthArgument(call, 1), whole(2), whole(3),
                                                   whole(4), whole(5)));
}

void ASSprite::attachMovie(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    if (call.nargs < 3) {
        logError("attachMovie needs 3 or 4 args\n");
        return;
    }
    // As in duplicateMovieClip, both clips are held until the result is set.
    smart_ptr<Character> hold(sprite);
    smart_ptr<Character> clip(sprite->attachMovie(native::heldText(call, 0), native::heldText(call, 1), depthArgument(call, 2)));
    if (call.nargs >= 4) initialise(clip.get_ptr(), call.arg(3));
    call.result->setObject(clip.get_ptr());
}

void ASSprite::loadMovie(const FunctionCall& call) {
    if (call.nargs < 1 || !call.env) return;
    const String url = convertedText(call, 0);
    // The this value is handed on as it stands, without spriteGetPtr's fallback to the current
    // target. It is copied so that the load does not depend on the caller's value staying
    // unchanged.
    const ASValue target = call.thisValue ? *call.thisValue : ASValue();
    call.env->loadFile(url.c_str(), target);
}

void ASSprite::unloadMovie(const FunctionCall& call) {
    if (!call.env) return;
    // The target is chosen as in loadMovie, and the same loadFile call does the work.
    const ASValue target = call.thisValue ? *call.thisValue : ASValue();
    call.env->loadFile("", target);
}

}  // namespace swf
