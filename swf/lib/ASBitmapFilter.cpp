/*
 * Wraps one filter record in a script object, which derived classes fill and read in place. Beside
 * the record it holds the script objects that a displacement map refers to, and it carries them
 * through the collector's mark and clear passes.
 */
#include "swf/lib/ASBitmapFilter.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/lib/ASPoint.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

ASBitmapFilter::ASBitmapFilter(Player* player) : ASObject(player) {}

ASBitmapFilter::~ASBitmapFilter() {
    m_mapBitmap = nullptr;
    m_mapPoint = nullptr;
}

bool ASBitmapFilter::is(int typeId) const { return typeId == AS_BITMAP_FILTER || ASObject::is(typeId); }

void ASBitmapFilter::clearRefs(int epoch) {
    ASObject::clearRefs(epoch);
    if (m_mapBitmap && m_mapBitmap->getEpoch() < epoch) m_mapBitmap = nullptr;
    if (m_mapPoint && m_mapPoint->getEpoch() < epoch) m_mapPoint = nullptr;
}

void ASBitmapFilter::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    markFilterReferences();
    endMark();
}

// A derived class that holds further script objects has to add them here and also drop them in
// clearRefs.
void ASBitmapFilter::markFilterReferences() {
    if (m_mapBitmap) m_mapBitmap->thisAlive();
    if (m_mapPoint) m_mapPoint->thisAlive();
}

// The object keeps the BitmapData and the record keeps its bitmap, so both are set together. The
// record gets the bitmap of this moment; one that the data creates later arrives only through
// another call.
void ASBitmapFilter::setMapBitmap(ASBitmapData* data) {
    m_mapBitmap = data;
    m_filter.m_mapBitmap = data ? data->getBitmapInfo() : nullptr;
}

ASClass* ASBitmapFilter::createClass(Player* player) {
    return new ASClass(player, String("BitmapFilter"), nullptr, nativeFunctionValue(player, &init));
}

void ASBitmapFilter::init(const FunctionCall& call) { thisFilter(call); }

ASBitmapFilter* thisFilter(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_BITMAP_FILTER)) return nullptr;
    return static_cast<ASBitmapFilter*>(call.thisPtr);
}

}  // namespace swf
