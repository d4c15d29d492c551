#pragma once
// A 32-bit counter shared between the GL thread and the network threads: reference
// counts of the network classes and their state values. Exchange, increment, decrement
// and compare-and-swap are atomic; a plain read sees some recent value.

#include <atomic>
#include <cstdint>
#include <mutex>

class AtomicCounter {
public:
    AtomicCounter() : m_value(0) {}
    explicit AtomicCounter(int value) : m_value(value) {}
    AtomicCounter(const AtomicCounter& other) : m_value(other.value()) {}

    AtomicCounter& operator=(int value) {
        m_value.exchange(value);
        return *this;
    }
    AtomicCounter& operator=(const AtomicCounter& other) {
        m_value.exchange(other.value());
        return *this;
    }

    // Both return the new value.
    int operator++() { return m_value.fetch_add(1) + 1; }
    int operator--() { return m_value.fetch_sub(1) - 1; }

    int value() const { return m_value.load(std::memory_order_relaxed); }
    operator int() const { return value(); }

    // True exactly when the value was expected and is now desired.
    bool cas(const int& expected, const int& desired) {
        int e = expected;
        return m_value.compare_exchange_strong(e, desired);
    }

private:
    std::atomic<int32_t> m_value;
    // Kept with the counter for callers that need to serialise around it; no operation
    // of the counter takes it.
    std::mutex m_mutex;
};
