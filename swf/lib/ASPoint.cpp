/*
 * Keeps a point as two floats that scripts reach through the standard members. Objects arise in
 * two ways: ctor builds one and has init run on it, while newOp only allocates and leaves the
 * arguments to a separate init call. add and subtract leave both operands alone and answer with a
 * new point, whereas normalize changes its point in place. A wrong receiver or argument makes
 * these methods return without setting a result.
 */
#include "swf/lib/ASPoint.h"

#include <cmath>

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/SharedMethods.h"

namespace swf {

namespace {

const SharedMethod kMethods[] = {
    {"add", &ASPoint::add},
    {"subtract", &ASPoint::subtract},
    {"normalize", &ASPoint::normalize},
};

// The type id is checked before the cast, so callers get null for a missing object as well as for
// one of another class, and treat both as nothing to do.
ASPoint* asPoint(ASObject* object) {
    return object && object->is(AS_POINT) ? static_cast<ASPoint*>(object) : nullptr;
}

// Narrows a script number to the stored precision: 0.1 written to x reads back as about
// 0.10000000149.
float single(const ASValue& value) { return static_cast<float>(value.toNumber()); }

// The point of the call and its Point argument, or null.
bool pointAndArgument(const FunctionCall& call, ASPoint** self, ASPoint** other) {
    *self = asPoint(call.thisPtr);
    *other = call.nargs >= 1 ? asPoint(call.arg(0).toObject()) : nullptr;
    // Both pointers have been written by now even when the answer is false, but either may be
    // null, so callers use them only after true.
    return *self && *other;
}

void answerPoint(const FunctionCall& call, float x, float y) {
    call.result->setObject(new ASPoint(call.env ? call.env->getPlayer() : nullptr, x, y));
}

}  // namespace

ASPoint::ASPoint(Player* player, float x, float y) : ASObject(player), m_x(x), m_y(y) {
    // The count is taken from the table, so a new row in kMethods needs no change here.
    addSharedMethods(this, kMethods, sizeof kMethods / sizeof kMethods[0]);
}

ASPoint::~ASPoint() = default;

bool ASPoint::is(int typeId) const { return typeId == AS_POINT || ASObject::is(typeId); }

bool ASPoint::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_X:
            result->setDouble(m_x);
            return true;
        case M_Y:
            result->setDouble(m_y);
            return true;
        case M_LENGTH:
            // Computed on each read from the current x and y, so it cannot go stale: (3, 4) gives
            // 5.
            result->setDouble(std::sqrt(m_x * m_x + m_y * m_y));
            return true;
        default:
            return ASObject::getStandardMember(member, result);
    }
}

bool ASPoint::setStandardMember(as_standard_member member, const ASValue& value) {
    switch (member) {
        case M_X:
            m_x = single(value);
            return true;
        case M_Y:
            m_y = single(value);
            return true;
        default:
            // A write to length ends up here as well and leaves m_x and m_y as they are.
            return ASObject::setStandardMember(member, value);
    }
}

void ASPoint::ctor(const FunctionCall& call) {
    constructAsResult(call, new ASPoint(call.env ? call.env->getPlayer() : nullptr, 0, 0), &init);
}

ASObject* ASPoint::newOp(Player* player) { return new ASPoint(player, 0, 0); }

void ASPoint::init(const FunctionCall& call) {
    ASPoint* point = asPoint(call.thisPtr);
    // With any other argument count the point stays at the 0, 0 that ctor and newOp gave it.
    if (!point || call.nargs != 2) return;
    point->m_x = single(call.arg(0));
    point->m_y = single(call.arg(1));
}

void ASPoint::add(const FunctionCall& call) {
    ASPoint* self;
    ASPoint* other;
    if (pointAndArgument(call, &self, &other)) answerPoint(call, self->m_x + other->m_x, self->m_y + other->m_y);
}

void ASPoint::subtract(const FunctionCall& call) {
    ASPoint* self;
    ASPoint* other;
    if (pointAndArgument(call, &self, &other)) answerPoint(call, self->m_x - other->m_x, self->m_y - other->m_y);
}

void ASPoint::normalize(const FunctionCall& call) {
    ASPoint* point = asPoint(call.thisPtr);
    if (!point || call.nargs < 1) return;
    const float length = single(call.arg(0));
    if (length == 0) return;
    // For (3, 4) and length 10 the scale is 10 / 5 = 2, giving (6, 8). A negative length also
    // turns the point round: -10 gives (-6, -8).
    const float scale = length / std::sqrt(point->m_x * point->m_x + point->m_y * point->m_y);
    point->m_x *= scale;
    point->m_y *= scale;
}

}  // namespace swf
