#pragma once
// Base of every engine object a handle can name (data sources and emitters): a unique id,
// the number of live handles naming it, and the slot whose counter guards the pointers
// that handles cache to it.

#include <cstdint>

#include "zun/src/Mutex.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class Handlable : public ZunAllocated {
public:
    explicit Handlable(int64_t id);
    virtual ~Handlable();
    Handlable(const Handlable&) = delete;
    Handlable& operator=(const Handlable&) = delete;

    // One more / one less live handle; the count never goes below 0.
    virtual void Retain();
    virtual void Release();

    int64_t GetId() const { return m_id; }
    int32_t GetRefCount();
    uint32_t GetSlot();
    void SetSlot(uint32_t slot);
    Mutex& GetMutex() { return m_mutex; }

protected:
    int64_t m_id;
    int32_t m_refCount = 0;
    uint32_t m_slot = 0;
    Mutex m_mutex;
};

}  // namespace zun
