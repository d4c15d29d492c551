/*
 * Maps the script members of a displacement filter onto its filter record. Reading and writing
 * both try the float fields first, then the channel fields, then the map's bitmap and point, and
 * finally ASBitmapFilter. floatMember and channelMember return the address of a field, so both
 * directions share one mapping. init fills the same record from the constructor arguments and puts
 * a default wherever one is missing.
 */
#include "swf/lib/ASDisplacementMapFilter.h"

#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/lib/ASPoint.h"

namespace swf {

namespace {

ASPoint* asPoint(const ASValue& value) {
    ASObject* object = value.toObject();
    return object && object->is(AS_POINT) ? static_cast<ASPoint*>(object) : nullptr;
}

uint16_t channelIndex(const ASValue& value) {
    // The fraction is cut off before the lookup, so 2.9 counts as channel value 2.
    return static_cast<uint16_t>(ASBitmapDataChannel::channelToIndex(truncate_to_int(value.toNumber())));
}

// Null means the member is no float field, which tells the caller to try the next group. M_XSCALE
// and M_YSCALE are the scales of the displacement; those of the map have their own ids.
float* floatMember(Filter::DisplacementMap& map, as_standard_member member) {
    switch (member) {
        case M_XSCALE:
            return &map.scaleX;
        case M_YSCALE:
            return &map.scaleY;
        case M_MAP_SCALE_X:
            return &map.mapScaleX;
        case M_MAP_SCALE_Y:
            return &map.mapScaleY;
        default:
            return nullptr;
    }
}

uint16_t* channelMember(Filter::DisplacementMap& map, as_standard_member member) {
    switch (member) {
        case M_COMPONENT_X:
            return &map.componentX;
        case M_COMPONENT_Y:
            return &map.componentY;
        default:
            return nullptr;
    }
}

}  // namespace

ASDisplacementMapFilter::ASDisplacementMapFilter(Player* player) : ASBitmapFilter(player) {}

ASDisplacementMapFilter::~ASDisplacementMapFilter() = default;

bool ASDisplacementMapFilter::getStandardMember(as_standard_member member, ASValue* result) {
    Filter::DisplacementMap& map = m_filter.m_displacement;
    if (float* value = floatMember(map, member)) {
        result->setDouble(*value);
        return true;
    }
    if (uint16_t* channel = channelMember(map, member)) {
        result->setDouble(ASBitmapDataChannel::indexToChannel(*channel));
        return true;
    }
    switch (member) {
        case M_MAP_BITMAP:
            result->setObject(m_mapBitmap.get_ptr());
            return true;
        case M_MAP_POINT:
            // The same Point is handed out at each read and overwritten from the record. A script
            // that changes its x or y must assign the Point back, or the change is lost at the
            // next read.
            if (!m_mapPoint) m_mapPoint = new ASPoint(getPlayer(), 0, 0);
            m_mapPoint->m_x = map.mapPointX;
            m_mapPoint->m_y = map.mapPointY;
            result->setObject(m_mapPoint.get_ptr());
            return true;
        default:
            return ASBitmapFilter::getStandardMember(member, result);
    }
}

bool ASDisplacementMapFilter::setStandardMember(as_standard_member member, const ASValue& value) {
    Filter::DisplacementMap& map = m_filter.m_displacement;
    if (float* stored = floatMember(map, member)) {
        *stored = static_cast<float>(value.toNumber());
        return true;
    }
    if (uint16_t* channel = channelMember(map, member)) {
        *channel = channelIndex(value);
        return true;
    }
    switch (member) {
        case M_MAP_BITMAP:
            setMapBitmap(toBitmapData(value));
            return true;
        case M_MAP_POINT:
            // Any other value leaves the old point in place, yet the member still counts as
            // handled.
            if (ASPoint* point = asPoint(value)) {
                // Only the coordinates are copied, so later changes to the script's Point do not
                // reach the filter.
                map.mapPointX = point->m_x;
                map.mapPointY = point->m_y;
            }
            return true;
        default:
            return ASBitmapFilter::setStandardMember(member, value);
    }
}

ASObject* ASDisplacementMapFilter::newOp(Player* player) { return new ASDisplacementMapFilter(player); }

void ASDisplacementMapFilter::init(const FunctionCall& call) {
    // The base class pointer is enough here, because the record and the map bitmap are both
    // reached through ASBitmapFilter.
    ASBitmapFilter* base = thisFilter(call);
    if (!base) return;
    Filter& record = base->getFilter();
    record.m_kind = Filter::DISPLACEMENT_MAP;
    Filter::DisplacementMap& map = record.m_displacement;
    // Without an argument null is passed on explicitly, so the map bitmap is set in either case.
    base->setMapBitmap(call.nargs > 0 ? toBitmapData(call.arg(0)) : nullptr);
    const ASPoint* point = call.nargs > 1 ? asPoint(call.arg(1)) : nullptr;
    map.mapPointX = point ? point->m_x : 0.0f;
    map.mapPointY = point ? point->m_y : 0.0f;
    // The default 0 is already a channel index and skips the conversion that a given argument goes
    // through.
    map.componentX = call.nargs > 2 ? channelIndex(call.arg(2)) : 0;
    map.componentY = call.nargs > 3 ? channelIndex(call.arg(3)) : 0;
    // With only four arguments both scales become 0, and the script has to set scaleX and scaleY
    // afterwards.
    map.scaleX = call.nargs > 4 ? static_cast<float>(call.arg(4).toNumber()) : 0.0f;
    map.scaleY = call.nargs > 5 ? static_cast<float>(call.arg(5).toNumber()) : 0.0f;
    // The constructor takes no argument for the map scales, so a script can change them only
    // through the members.
    map.mapScaleX = 1.0f;
    map.mapScaleY = 1.0f;
}

}  // namespace swf
