#pragma once
// The displacement map of flash.filters (class DisplacementMapFilter): the map's
// BitmapData and point, the colour channels that move pixels along x and y (given as
// BitmapDataChannel values, kept as channel indices), the scales of the displacement and
// of the map.

#include "swf/lib/ASBitmapFilter.h"

namespace swf {

class ASDisplacementMapFilter : public ASBitmapFilter {
public:
    explicit ASDisplacementMapFilter(Player* player);
    ~ASDisplacementMapFilter() override;

    // scaleX, scaleY, componentX, componentY, mapBitmap, mapPoint (the filter's own Point,
    // made on first read and set from the record), mapScaleX and mapScaleY.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;

    static ASObject* newOp(Player* player);
    // new DisplacementMapFilter(mapBitmap = none, mapPoint = (0, 0), componentX = 0,
    // componentY = 0, scaleX = 0, scaleY = 0); the map scales start at 1.
    static void init(const FunctionCall& call);
};

}  // namespace swf
