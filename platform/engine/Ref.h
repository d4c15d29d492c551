#pragma once
// Base of every engine object: a reference count (retain, release, autorelease), a unique
// object id and the script reference id (0 until the object is first handed to a script).
// The count is atomic: network clients are retained and released off the GL thread.

#include <atomic>

namespace engine {

class Ref;
// Member callbacks the scheduler and the actions call: void (Ref::*)(float).
typedef void (Ref::*SEL_SCHEDULE)(float);
typedef void (Ref::*SEL_CallFunc)();
typedef void (Ref::*SEL_CallFuncO)(Ref*);
#define schedule_selector(SEL) static_cast<engine::SEL_SCHEDULE>(&SEL)
#define callfunc_selector(SEL) static_cast<engine::SEL_CallFunc>(&SEL)
#define callfuncO_selector(SEL) static_cast<engine::SEL_CallFuncO>(&SEL)

class Ref {
public:
    virtual ~Ref();

    void retain();
    // Deletes the object when the count reaches 0.
    void release();
    // Hands one reference to the current autorelease pool, released after the frame.
    Ref* autorelease();

    int getReferenceCount() const { return m_referenceCount.load(std::memory_order_relaxed); }
    unsigned int getObjectId() const { return m_objectId; }
    int getScriptRefId() const { return m_scriptRefId; }
    void setScriptRefId(int id) { m_scriptRefId = id; }

    // Per-frame update called by the scheduler for targets scheduled with scheduleUpdate.
    virtual void update(float dt) { (void)dt; }

protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    std::atomic<int> m_referenceCount;
    unsigned int m_objectId;
    int m_scriptRefId = 0;
};

// Releases and clears a pointer member.
template <class T>
void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

}  // namespace engine
