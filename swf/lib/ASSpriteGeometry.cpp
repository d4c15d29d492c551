// The movie clip methods of geometry: hit tests, bounds, coordinate conversion and
// dragging.

#include <cmath>

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/Matrix.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASSprite.h"
#include "swf/lib/DisplayObjectCasts.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

namespace {

// A number argument that is not NaN, else 0.
float coordinate(const FunctionCall& call, int i) {
    // The type is tested first, since toNumber would otherwise be asked to convert texts and
    // objects, which are to count as 0 here.
    const ASValue& value = call.arg(i);
    if (!value.isNumber() || std::isnan(value.toNumber())) return 0;
    return static_cast<float>(value.toNumber());
}

void setNumber(ASObject* object, const char* name, double value) { object->setMember(StringI(name), ASValue(value)); }

// Bounds are whole twips: a pixel value as the nearest twentieth, so that 32.8 reads as
// 32.8 and not as the float nearest to it.
double inTwips(float pixels) { return std::round(double(pixels) * 20.0) / 20.0; }

// The object's x and y through the matrix, in single precision.
void transformPoint(ASObject* point, const Matrix& m) {
    // The argument may have been no object, and then there is no point to change.
    if (!point) return;
    ASValue member;
    point->getMember(StringI("x"), &member);
    const float x = static_cast<float>(member.toNumber());
    // The slot is cleared between the two reads, so that a point without a y does not take over
    // the x still standing in it.
    member.setUndefined();
    point->getMember(StringI("y"), &member);
    const float y = static_cast<float>(member.toNumber());
    // m02 and m12 are the translation. With a scale of 2 and a shift of 10, an x of 5 becomes 2 *
    // 5 + 10 = 20.
    const float mappedX = m.m00 * x + m.m01 * y + m.m02;
    const float mappedY = m.m10 * x + m.m11 * y + m.m12;
    setNumber(point, "x", mappedX);
    setNumber(point, "y", mappedY);
}

// The bounds as a flash.geom Rectangle of the ActionScript 3 engine, or null.
ASObject* rectangleOf(Player* player, const Rect& bounds) {
    // The four edges go in as they are, without the rounding to twentieths that the plain object
    // of getBounds gets.
    ASObject* rectangle = player->getAS3Engine().createObject(String("flash.geom"), String("Rectangle"));
    if (!rectangle) return nullptr;
    setNumber(rectangle, "left", bounds.m_x_min);
    setNumber(rectangle, "right", bounds.m_x_max);
    setNumber(rectangle, "top", bounds.m_y_min);
    setNumber(rectangle, "bottom", bounds.m_y_max);
    return rectangle;
}

}  // namespace

// The number of arguments picks the test: one is a target, two or more are a point. Once a clip is
// found the result is a boolean, and it is false after a logged error.
void ASSprite::hitTest(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite) return;
    bool hit = false;
    if (call.nargs == 0) {
        logError("hitTest() wrong parameters\n");
    } else if (call.nargs == 1) {
        // The target is looked up by the environment, so a call without one cannot find any and
        // counts as a miss.
        Character* other = call.env ? asCharacter(call.env->findTarget(call.arg(0))) : nullptr;
        if (other)
            hit = sprite->hitTestObject(other);
        else
            logError("hitTest: can't find target\n");
    } else {
        // The flag counts only in a call of exactly three arguments. With two, or with more than
        // three, it is false.
        const bool shapeFlag = call.nargs == 3 && call.arg(2).toBool();
        hit = sprite->hitTest(coordinate(call, 0), coordinate(call, 1), shapeFlag);
    }
    call.result->setBool(hit);
}

void ASSprite::getBounds(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    Player* player = sprite ? sprite->getPlayer() : nullptr;
    if (!player) return;
    // The clip is used up to the last conversion, so it is held while the argument and the result
    // are worked on.
    smart_ptr<Character> hold(sprite);
    // An argument that is no display object leaves the clip's own space.
    Character* space = call.nargs == 1 ? asCharacter(call.arg(0).toObject()) : nullptr;
    if (!space) space = sprite;
    Rect bounds;
    // The bounds start in the parent's space, go through the parent's world matrix to world space,
    // and then through the inverse of the target's world matrix. An unscaled clip at x 100 whose
    // content spans 0 to 50 starts as 100 to 150 and, in its own space, comes back as 0 to 50.
    sprite->getBound(&bounds);
    // Without a parent the bounds already count as world coordinates.
    if (Character* parent = sprite->getParent()) parent->getWorldMatrix().transform(&bounds);
    Matrix inverse;
    inverse.setInverse(space->getWorldMatrix());
    inverse.transform(&bounds);

    if (player->isAS3()) {
        call.result->setObject(rectangleOf(player, bounds));
        return;
    }
    ASObject* result = new ASObject(player);
    // The new object has no other owner yet, and this value keeps it alive while its members are
    // set.
    const ASValue holdResult(result);
    setNumber(result, "xMin", inTwips(bounds.m_x_min));
    setNumber(result, "yMin", inTwips(bounds.m_y_min));
    setNumber(result, "xMax", inTwips(bounds.m_x_max));
    setNumber(result, "yMax", inTwips(bounds.m_y_max));
    call.result->setObject(result);
}

void ASSprite::localToGlobal(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite || call.nargs != 1) return;
    // The clip's own world matrix is used, not its parent's, because the point is given in the
    // clip's coordinates.
    transformPoint(call.arg(0).toObject(), sprite->getWorldMatrix());
}

void ASSprite::globalToLocal(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    if (!sprite || call.nargs != 1) return;
    Matrix inverse;
    // The inverse undoes localToGlobal: with a scale of 2 and a shift of 10, 20 goes back to (20 -
    // 10) / 2 = 5.
    inverse.setInverse(sprite->getWorldMatrix());
    transformPoint(call.arg(0).toObject(), inverse);
}

void ASSprite::startDrag(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    Player* player = sprite ? sprite->getPlayer() : nullptr;
    Root* root = player ? player->getRoot() : nullptr;
    if (!root) return;
    // Stands in for sides the script left out, so that a drag given just a left edge is
    // practically open on the other three.
    auto bound = [&call](int i, float missing) {
        return i < call.nargs ? static_cast<float>(call.arg(i).toNumber()) : missing;
    };
    const bool lockCenter = call.nargs >= 1 && call.arg(0).toBool();
    // One side is enough to bound the drag, so the default of 0 for the left edge does not occur
    // in a bounded one. The script's order is left, top, right, bottom: startDrag(false, 10, 20,
    // 200, 100) makes the Rect (10, 200, 20, 100).
    const bool bounded = call.nargs >= 2;
    // Rect's order: x min, x max, y min, y max.
    const Rect bounds(bound(1, 0), bound(3, 9999), bound(2, -9999), bound(4, 9999));
    root->startDrag(sprite, lockCenter, bounded, bounds);
}

void ASSprite::stopDrag(const FunctionCall& call) {
    SpriteInstance* sprite = spriteGetPtr(call);
    Player* player = sprite ? sprite->getPlayer() : nullptr;
    Root* root = player ? player->getRoot() : nullptr;
    // A clip can end just its own drag. When another clip is being dragged, the call changes
    // nothing.
    if (root && root->getDragState().m_character.get_ptr() == sprite) root->stopDrag();
}

}  // namespace swf
