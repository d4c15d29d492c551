/*
 * Stores a rectangle as four edges and derives its size from them, so position and size are not
 * independent. newOp allocates a rectangle with all edges at 0 and init then sets them from x, y,
 * width and height. Nothing keeps left below right or top below bottom, so a negative size is
 * stored as given. contains and intersects only compare edges; called on anything but a rectangle,
 * they leave the result unset.
 */
#include "swf/lib/ASRectangle.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

// Checks the type id before the cast; null stands for both a missing object and one of another
// class.
ASRectangle* asRectangle(ASObject* object) {
    return object && object->is(AS_RECTANGLE) ? static_cast<ASRectangle*>(object) : nullptr;
}

float single(const ASValue& value) { return static_cast<float>(value.toNumber()); }

// An argument that was not given is 0.
float argumentOr0(const FunctionCall& call, int index) { return call.nargs > index ? single(call.arg(index)) : 0.0f; }

}  // namespace

ASRectangle::ASRectangle(Player* player) : ASObject(player) {}

ASRectangle::~ASRectangle() = default;

bool ASRectangle::is(int typeId) const { return typeId == AS_RECTANGLE || ASObject::is(typeId); }

bool ASRectangle::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_X:
        case M_LEFT:
            result->setDouble(m_left);
            return true;
        case M_Y:
        case M_TOP:
            result->setDouble(m_top);
            return true;
        case M_WIDTH:
            // Negative when the right edge lies left of the left edge.
            result->setDouble(m_right - m_left);
            return true;
        case M_HEIGHT:
            result->setDouble(m_bottom - m_top);
            return true;
        case M_RIGHT:
            result->setDouble(m_right);
            return true;
        case M_BOTTOM:
            result->setDouble(m_bottom);
            return true;
        default:
            return ASObject::getStandardMember(member, result);
    }
}

bool ASRectangle::setStandardMember(as_standard_member member, const ASValue& value) {
    switch (member) {
        case M_X:
        case M_LEFT:
            m_left = single(value);
            return true;
        case M_Y:
        case M_TOP:
            m_top = single(value);
            return true;
        case M_WIDTH:
            // Uses the left edge as it is now, so the order of writes matters. From left 10, width
            // 20 puts right at 30, and a later x = 15 shrinks the width to 15; writing x = 15
            // first and then width 20 puts right at 35.
            m_right = m_left + single(value);
            return true;
        case M_HEIGHT:
            m_bottom = m_top + single(value);
            return true;
        case M_RIGHT:
            m_right = single(value);
            return true;
        case M_BOTTOM:
            m_bottom = single(value);
            return true;
        default:
            return ASObject::setStandardMember(member, value);
    }
}

ASObject* ASRectangle::newOp(Player* player) { return new ASRectangle(player); }

ASClass* ASRectangle::createClass(Player* player) {
    ASClass* cls = new ASClass(player, String("Rectangle"), &newOp, nativeFunctionValue(player, &init));
    // The methods belong to the class, not to each instance as with ASPoint.
    cls->builtinMethod(String("contains"), nativeFunctionValue(player, &contains));
    cls->builtinMethod(String("intersects"), nativeFunctionValue(player, &intersects));
    return cls;
}

void ASRectangle::init(const FunctionCall& call) {
    ASRectangle* rect = asRectangle(call.thisPtr);
    if (!rect) return;
    // Left and top must be set before right and bottom, which are built from them: (10, 20, 30,
    // 40) gives right 40 and bottom 60. A call without arguments puts all four edges at 0.
    rect->m_left = argumentOr0(call, 0);
    rect->m_top = argumentOr0(call, 1);
    rect->m_right = argumentOr0(call, 2) + rect->m_left;
    rect->m_bottom = argumentOr0(call, 3) + rect->m_top;
}

void ASRectangle::contains(const FunctionCall& call) {
    ASRectangle* rect = asRectangle(call.thisPtr);
    if (!rect) return;
    // The answer is false from here on, so a wrong argument count needs no extra handling.
    call.result->setBool(false);
    if (call.nargs != 2) return;
    const float x = single(call.arg(0));
    const float y = single(call.arg(1));
    // With edges 0 and 10, both 0 and 10 are inside. A NaN coordinate fails its comparisons and
    // gives false, and a rectangle with a negative width or height contains nothing.
    call.result->setBool(rect->m_left <= x && x <= rect->m_right && rect->m_top <= y && y <= rect->m_bottom);
}

void ASRectangle::intersects(const FunctionCall& call) {
    ASRectangle* rect = asRectangle(call.thisPtr);
    if (!rect) return;
    call.result->setBool(false);
    // A wrong argument count and an argument of another class both become null and leave the
    // answer false.
    const ASRectangle* other = call.nargs == 1 ? asRectangle(call.arg(0).toObject()) : nullptr;
    if (!other) return;
    // Looks for a gap on either axis instead of an overlap. The comparisons are strict, so spans 0
    // to 10 and 10 to 20 are not apart. A NaN edge makes its comparisons false and so can never
    // separate the two, unlike in contains, where NaN gives false.
    const bool apart = rect->m_right < other->m_left || rect->m_left > other->m_right ||
                       rect->m_top > other->m_bottom || rect->m_bottom < other->m_top;
    call.result->setBool(!apart);
}

}  // namespace swf
