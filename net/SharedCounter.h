#pragma once
// Reference counter for Poco::SharedPtr over the project's AtomicCounter: the shared
// streams and clients of the network classes pass between the GL thread and the reactor
// threads.

#include "Classes/AtomicCounter.h"

class SharedCounter {
public:
    SharedCounter() : m_count(1) {}
    void duplicate() { ++m_count; }
    int release() { return --m_count; }
    int referenceCount() const { return m_count.value(); }

private:
    AtomicCounter m_count;
};
