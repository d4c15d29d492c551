#pragma once
// One clip event of a placed object, as a PlaceObject2 or PlaceObject3 tag carries it: the
// event (with the key code of a key press) and its handler, a script function over the
// event's action block. The place tag owns its events. The handler is pinned while the
// event holds it: only the tag keeps it until the tag places its object, and the
// collector's marking does not reach the tags.

#include "swf/core/ASValue.h"
#include "swf/core/Memory.h"
#include "swf/vm/EventId.h"

namespace swf {

struct swf_event {
    SWF_PLAYER_ALLOCATED

    swf_event() = default;
    swf_event(const swf_event&) = delete;
    swf_event& operator=(const swf_event&) = delete;
    ~swf_event();

    // Holds and pins the handler.
    void setHandler(ASObject* handler);

    EventId m_event;
    ASValue m_method;
};

}  // namespace swf
