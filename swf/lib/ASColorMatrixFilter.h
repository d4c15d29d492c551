#pragma once
// The colour matrix of flash.filters (class ColorMatrixFilter): the script's 4 x 5 matrix
// of 20 numbers, row by row (four multipliers, then the offset, for each of red, green,
// blue and alpha), kept in the filter record with the offsets divided by 256.

#include "swf/core/SmartPtr.h"
#include "swf/lib/ASBitmapFilter.h"

namespace swf {

class ASArray;

class ASColorMatrixFilter : public ASBitmapFilter {
public:
    explicit ASColorMatrixFilter(Player* player);
    ~ASColorMatrixFilter() override;

    // matrix: the filter's one Array (made on first read), refilled from the record at
    // every read; writing an Array sets the record, anything else is ignored.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    void clearRefs(int epoch) override;

    // The record from the Array's 20 numbers; missing ones count as 0.
    void setMatrix(ASArray* values);
    // The Array emptied and refilled with the 20 numbers.
    void getMatrix(ASArray* values) const;

    static ASObject* newOp(Player* player);
    // new ColorMatrixFilter(matrix): the record is set only from exactly one Array
    // argument; otherwise it stays zero.
    static void init(const FunctionCall& call);

protected:
    void markFilterReferences() override;

private:
    smart_ptr<ASArray> m_matrix;
};

}  // namespace swf
