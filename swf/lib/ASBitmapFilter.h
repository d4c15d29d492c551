#pragma once
// The base of the script filters of flash.filters (class BitmapFilter, which scripts
// cannot construct): one filter record, as the display objects' effects hold them, and
// the objects a displacement map refers to. Assigning an Array of filters to a clip's
// filters member copies each filter's record into the clip's effect.

#include "swf/core/ASObject.h"
#include "swf/core/SmartPtr.h"
#include "swf/render/Effect.h"

namespace swf {

class ASBitmapData;
class ASClass;
class ASPoint;

class ASBitmapFilter : public ASObject {
public:
    // The record all zero.
    explicit ASBitmapFilter(Player* player);
    ~ASBitmapFilter() override;

    bool is(int typeId) const override;
    // The references that are older than the epoch go.
    void clearRefs(int epoch) override;
    void thisAlive() override;

    Filter& getFilter() { return m_filter; }
    // A displacement map's BitmapData (none for anything else) and, in the record, its
    // bitmap.
    void setMapBitmap(ASBitmapData* data);
    const Filter& getFilter() const { return m_filter; }

    // BitmapFilter: no allocator.
    static ASClass* createClass(Player* player);
    // Only checks this.
    static void init(const FunctionCall& call);

protected:
    // What the filter holds, for the collector's mark (between beginMark and endMark).
    virtual void markFilterReferences();

    Filter m_filter;
    // A displacement map's BitmapData and its Point (made on first read).
    smart_ptr<ASBitmapData> m_mapBitmap;
    smart_ptr<ASPoint> m_mapPoint;
};

// A this that is a filter, or null.
ASBitmapFilter* thisFilter(const FunctionCall& call);

}  // namespace swf
