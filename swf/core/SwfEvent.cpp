/*
 * Keeps one pin on the handler for as long as the event holds it.
 */
#include "swf/core/SwfEvent.h"

#include "swf/core/ASObject.h"

namespace swf {

swf_event::~swf_event() {
    if (ASObject* handler = m_method.toObject()) handler->unpin();
}

void swf_event::setHandler(ASObject* handler) {
    // The new handler is pinned before the old one is unpinned, so setting the same handler again
    // never drops its last pin.
    if (handler) handler->pin();
    if (ASObject* old = m_method.toObject()) old->unpin();
    m_method.setObject(handler);
}

}  // namespace swf
