/*
 * Implements the script matrix object: ctor makes an ASMatrix, and the other natives work on the
 * Matrix stored in their this object. translate, rotate, scale and concat each supply a step
 * matrix to applyAfter, which changes this in place, while clone and transformPoint put a new
 * object into the result. A method called on another kind of object, or with too few arguments,
 * returns without touching the matrix or the result.
 */
#include "swf/lib/ASMatrix.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASPoint.h"
#include "swf/lib/SharedMethods.h"

namespace swf {

namespace {

const SharedMethod kMethods[] = {
    {"translate", &ASMatrix::translate}, {"rotate", &ASMatrix::rotate}, {"scale", &ASMatrix::scale},
    {"concat", &ASMatrix::concat},       {"clone", &ASMatrix::clone},   {"invert", &ASMatrix::invert},
    {"transformPoint", &ASMatrix::transformPoint},
};

ASMatrix* asMatrix(ASObject* object) {
    return object && object->is(AS_MATRIX) ? static_cast<ASMatrix*>(object) : nullptr;
}

// Narrowing comes before the check, so a finite number beyond float range, such as 1e300, also
// ends as 0.
float single(const ASValue& value) { return infinite_to_zero(static_cast<float>(value.toNumber())); }

Player* playerOf(const FunctionCall& call) { return call.env ? call.env->getPlayer() : nullptr; }

// this = step applied after this.
void applyAfter(ASMatrix* self, Matrix step) {
    // The order matters: from the identity, a translation by 10 followed by a scale of 2 gives an
    // offset of 20, where the reverse order would leave 10. step is a copy, so concatenating a
    // matrix with itself does not overwrite an operand still being read.
    step.concatenate(self->m_matrix);
    self->m_matrix = step;
}

}  // namespace

ASMatrix::ASMatrix(Player* player, const Matrix* matrix) : ASObject(player) {
    if (matrix) m_matrix = *matrix;
    addSharedMethods(this, kMethods, sizeof kMethods / sizeof kMethods[0]);
}

ASMatrix::~ASMatrix() = default;

bool ASMatrix::is(int typeId) const { return typeId == AS_MATRIX || ASObject::is(typeId); }

void ASMatrix::ctor(const FunctionCall& call) {
    ASMatrix* made = new ASMatrix(playerOf(call), nullptr);
    call.result->setObject(made);
    // Follows the order of the script's arguments, with the translation last: (2, 0, 0, 3, 10, 20)
    // sets m00 = 2, m11 = 3, m02 = 10 and m12 = 20. Fields without an argument keep their identity
    // values, and arguments past the sixth are ignored.
    float* const fields[] = {&made->m_matrix.m00, &made->m_matrix.m01, &made->m_matrix.m10,
                             &made->m_matrix.m11, &made->m_matrix.m02, &made->m_matrix.m12};
    for (int i = 0; i < call.nargs && i < 6; ++i) *fields[i] = single(call.arg(i));
}

void ASMatrix::translate(const FunctionCall& call) {
    ASMatrix* self = asMatrix(call.thisPtr);
    if (!self || call.nargs < 2) return;
    Matrix step;
    step.m02 = static_cast<float>(call.arg(0).toNumber());
    step.m12 = static_cast<float>(call.arg(1).toNumber());
    applyAfter(self, step);
}

void ASMatrix::rotate(const FunctionCall& call) {
    ASMatrix* self = asMatrix(call.thisPtr);
    if (!self || call.nargs < 1) return;
    Matrix step;
    step.setScaleRotation(1, 1, static_cast<float>(call.arg(0).toNumber()));
    applyAfter(self, step);
}

void ASMatrix::scale(const FunctionCall& call) {
    ASMatrix* self = asMatrix(call.thisPtr);
    if (!self || call.nargs < 2) return;
    Matrix step;
    // The offset already held is scaled as well, since the step acts on the whole earlier result:
    // m02 = 10 under a horizontal scale of 3 becomes 30.
    step.setScaleRotation(static_cast<float>(call.arg(0).toNumber()), static_cast<float>(call.arg(1).toNumber()), 0);
    applyAfter(self, step);
}

void ASMatrix::concat(const FunctionCall& call) {
    ASMatrix* self = asMatrix(call.thisPtr);
    // asMatrix gives null for a null object and for one of another type, so such an argument
    // leaves this unchanged.
    ASMatrix* other = call.nargs >= 1 ? asMatrix(call.arg(0).toObject()) : nullptr;
    if (self && other) applyAfter(self, other->m_matrix);
}

void ASMatrix::clone(const FunctionCall& call) {
    if (ASMatrix* self = asMatrix(call.thisPtr)) call.result->setObject(new ASMatrix(playerOf(call), &self->m_matrix));
}

void ASMatrix::invert(const FunctionCall& call) {
    // The matrix is both source and destination here, so setInverse must not overwrite values it
    // still has to read.
    if (ASMatrix* self = asMatrix(call.thisPtr)) self->m_matrix.setInverse(self->m_matrix);
}

void ASMatrix::transformPoint(const FunctionCall& call) {
    ASMatrix* self = asMatrix(call.thisPtr);
    ASObject* argument = call.nargs >= 1 ? call.arg(0).toObject() : nullptr;
    if (!self || !argument || !argument->is(AS_POINT)) return;
    const ASPoint* point = static_cast<ASPoint*>(argument);
    const Matrix& m = self->m_matrix;
    // With m00 = 2, m11 = 3, m02 = 10, m12 = 20 and the rest 0, the point (1, 1) maps to (12, 23).
    const float x = m.m00 * point->m_x + m.m01 * point->m_y + m.m02;
    const float y = m.m10 * point->m_x + m.m11 * point->m_y + m.m12;
    call.result->setObject(new ASPoint(playerOf(call), x, y));
}

}  // namespace swf
