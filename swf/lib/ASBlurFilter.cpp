/*
 * Exposes the blur fields of the inherited filter record as script members. The constructor native
 * and the member setters write the same fields, so there is no second copy to keep in step.
 * Members other than the two blur sizes go on to the base class.
 */
#include "swf/lib/ASBlurFilter.h"

#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"

namespace swf {

ASBlurFilter::ASBlurFilter(Player* player) : ASBitmapFilter(player) {}

ASBlurFilter::~ASBlurFilter() = default;

bool ASBlurFilter::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_BLURX:
            result->setDouble(m_filter.m_blurX);
            return true;
        case M_BLURY:
            result->setDouble(m_filter.m_blurY);
            return true;
        default:
            return ASBitmapFilter::getStandardMember(member, result);
    }
}

bool ASBlurFilter::setStandardMember(as_standard_member member, const ASValue& value) {
    switch (member) {
        case M_BLURX:
            // The record holds floats, so a value can read back slightly changed: 0.1 comes back
            // as about 0.1000000015.
            m_filter.m_blurX = static_cast<float>(value.toNumber());
            return true;
        case M_BLURY:
            m_filter.m_blurY = static_cast<float>(value.toNumber());
            return true;
        default:
            return ASBitmapFilter::setStandardMember(member, value);
    }
}

ASObject* ASBlurFilter::newOp(Player* player) { return new ASBlurFilter(player); }

void ASBlurFilter::init(const FunctionCall& call) {
    ASBitmapFilter* filter = thisFilter(call);
    if (!filter) return;
    // Every filter record carries the blur fields.
    Filter& record = filter->getFilter();
    record.m_kind = Filter::BLUR;
    // Each argument has its own default: one argument of 8 gives blur 8 by 4 and one pass. A
    // quality of 2.9 is cut to 2 passes.
    record.m_blurX = call.nargs > 0 ? static_cast<float>(call.arg(0).toNumber()) : 4.0f;
    record.m_blurY = call.nargs > 1 ? static_cast<float>(call.arg(1).toNumber()) : 4.0f;
    record.m_blurPasses = call.nargs > 2 ? truncate_to_int(call.arg(2).toNumber()) : 1;
}

}  // namespace swf
