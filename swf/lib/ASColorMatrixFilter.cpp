/*
 * Converts between the script's flat Array of numbers and the filter record, which stores its
 * multipliers column by column. The record is the authority: a write copies numbers into it, and a
 * read refills the one cached Array from it. Changing an element of that Array therefore has no
 * effect until the Array is assigned back. The collector hooks keep the cached Array alive or let
 * it go.
 */
#include "swf/lib/ASColorMatrixFilter.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"

namespace swf {

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 5;
// A power of two, so dividing on write and multiplying on read bring ordinary offsets back
// unchanged.
constexpr float kOffsetScale = 256.0f;

ASArray* asArray(const ASValue& value) {
    ASObject* object = value.toObject();
    return object && object->is(AS_ARRAY) ? static_cast<ASArray*>(object) : nullptr;
}

}  // namespace

ASColorMatrixFilter::ASColorMatrixFilter(Player* player) : ASBitmapFilter(player) {}

ASColorMatrixFilter::~ASColorMatrixFilter() { m_matrix = nullptr; }

bool ASColorMatrixFilter::getStandardMember(as_standard_member member, ASValue* result) {
    if (member != M_MATRIX) return ASBitmapFilter::getStandardMember(member, result);
    if (!m_matrix) m_matrix = createArray(getPlayer());
    if (m_matrix) getMatrix(m_matrix.get_ptr());
    result->setObject(m_matrix.get_ptr());
    return true;
}

bool ASColorMatrixFilter::setStandardMember(as_standard_member member, const ASValue& value) {
    if (member != M_MATRIX) return ASBitmapFilter::setStandardMember(member, value);
    // A value that is no Array still counts as handled, so it does not reach the base class.
    if (ASArray* values = asArray(value)) setMatrix(values);
    return true;
}

void ASColorMatrixFilter::clearRefs(int epoch) {
    ASBitmapFilter::clearRefs(epoch);
    // Dropping the Array loses no numbers, since the next read builds another from the record.
    if (m_matrix && m_matrix->getEpoch() < epoch) m_matrix = nullptr;
}

void ASColorMatrixFilter::markFilterReferences() {
    ASBitmapFilter::markFilterReferences();
    if (m_matrix) m_matrix->thisAlive();
}

void ASColorMatrixFilter::setMatrix(ASArray* values) {
    if (!values) return;
    Filter::ColorMatrix& matrix = m_filter.m_colorMatrix;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const int index = row * kColumns + column;
            const float number = index < values->size() ? static_cast<float>((*values)[index].toNumber()) : 0.0f;
            // Element 7 (row 1, column 2) goes to multipliers[2 * 4 + 1], which is 9. Element 9
            // (row 1, column 4) is that row's offset, and 128 is kept as 0.5.
            if (column < kRows)
                matrix.multipliers[column * kRows + row] = number;
            else
                matrix.offsets[row] = number / kOffsetScale;
        }
    }
}

void ASColorMatrixFilter::getMatrix(ASArray* values) const {
    if (!values) return;
    array<ASValue>& out = values->getValues();
    // The Array is reused in place, so elements a script added or changed disappear here.
    out.resize(0);
    out.reserve(kRows * kColumns);
    const Filter::ColorMatrix& matrix = m_filter.m_colorMatrix;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kRows; ++column) out.push_back(ASValue(double(matrix.multipliers[column * kRows + row])));
        out.push_back(ASValue(double(matrix.offsets[row] * kOffsetScale)));
    }
}

ASObject* ASColorMatrixFilter::newOp(Player* player) { return new ASColorMatrixFilter(player); }

void ASColorMatrixFilter::init(const FunctionCall& call) {
    ASBitmapFilter* base = thisFilter(call);
    if (!base) return;
    // Set before the arguments are looked at, so a filter made without a matrix still has its
    // kind.
    base->getFilter().m_kind = Filter::COLOR_MATRIX;
    // Only a colour-matrix filter has the Array.
    ASColorMatrixFilter* filter = dynamic_cast<ASColorMatrixFilter*>(base);
    // An argument that is no Array arrives in setMatrix as null, which leaves the record alone.
    if (filter && call.nargs == 1) filter->setMatrix(asArray(call.arg(0)));
}

}  // namespace swf
