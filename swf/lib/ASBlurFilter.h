#pragma once
// The blur of flash.filters (class BlurFilter): blur x and y in pixels and the quality as
// the number of passes.

#include "swf/lib/ASBitmapFilter.h"

namespace swf {

class ASBlurFilter : public ASBitmapFilter {
public:
    explicit ASBlurFilter(Player* player);
    ~ASBlurFilter() override;

    // blurX and blurY.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;

    static ASObject* newOp(Player* player);
    // new BlurFilter(blurX = 4, blurY = 4, quality = 1).
    static void init(const FunctionCall& call);
};

}  // namespace swf
