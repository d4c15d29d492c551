#pragma once
// A queue of callbacks to be sent later, in the order they were added. The manager owns
// what it holds: a callback is destroyed once sent, and unsent ones with the manager.

#include "zun/src/SAllocator.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class ZunCallback : public ZunAllocated {
public:
    virtual ~ZunCallback() = default;
    virtual void Send() = 0;
};

class ZunCallbackManager : public ZunAllocated {
public:
    ZunCallbackManager() = default;
    ~ZunCallbackManager();
    ZunCallbackManager(const ZunCallbackManager&) = delete;
    ZunCallbackManager& operator=(const ZunCallbackManager&) = delete;

    // Null is ignored.
    void Add(ZunCallback* callback);
    // Sends and destroys every queued callback, oldest first; callbacks added while
    // sending are sent too.
    void SendAll();
    size_t Size() const { return m_callbacks.size(); }

private:
    ZunList<ZunCallback*> m_callbacks;
};

}  // namespace zun
