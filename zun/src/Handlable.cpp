/*
 * Guards an object's reference count and slot with its own mutex. Reaching a count of 0 destroys
 * nothing here; the count is just there to be read through GetRefCount.
 */
#include "zun/src/Handlable.h"

namespace zun {

Handlable::Handlable(int64_t id) : m_id(id) {}

Handlable::~Handlable() = default;

void Handlable::Retain() {
    MutexLock lock(m_mutex);
    ++m_refCount;
}

void Handlable::Release() {
    MutexLock lock(m_mutex);
    if (m_refCount > 0) --m_refCount;
}

int32_t Handlable::GetRefCount() {
    MutexLock lock(m_mutex);
    return m_refCount;
}

uint32_t Handlable::GetSlot() {
    MutexLock lock(m_mutex);
    return m_slot;
}

void Handlable::SetSlot(uint32_t slot) {
    MutexLock lock(m_mutex);
    m_slot = slot;
}

}  // namespace zun
