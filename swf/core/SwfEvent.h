#pragma once
// One clip event of a placed object, as a PlaceObject2 or PlaceObject3 tag carries it: the
// event (with the key code of a key press) and its handler, a script function over the
// event's action block. The place tag owns its events.

#include "swf/core/ASValue.h"
#include "swf/core/Memory.h"
#include "swf/vm/EventId.h"

namespace swf {

struct swf_event {
    SWF_PLAYER_ALLOCATED

    EventId m_event;
    ASValue m_method;
};

}  // namespace swf
