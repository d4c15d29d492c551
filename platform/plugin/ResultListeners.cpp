#include "platform/plugin/ResultListeners.h"

#include <algorithm>

namespace plugin {

InstalledListener::~InstalledListener() {
    // Each slot forgets this listener; set() would edit m_slots while it is walked.
    for (ListenerSlotBase* slot : m_slots) slot->m_listener = nullptr;
}

void ListenerSlotBase::set(InstalledListener* listener) {
    if (listener == m_listener) return;
    if (m_listener) {
        std::vector<ListenerSlotBase*>& slots = m_listener->m_slots;
        slots.erase(std::remove(slots.begin(), slots.end(), this), slots.end());
    }
    m_listener = listener;
    if (m_listener) m_listener->m_slots.push_back(this);
}

}  // namespace plugin
