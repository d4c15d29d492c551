#pragma once
// Measures what the audio engine allocates while it is alive: it takes over the engine's
// allocation hooks and notes the largest single request, the bytes asked for in all and
// the most bytes held at once by blocks taken while it measured. One at a time;
// thread-safe (the engine's threads allocate too).

#include <cstddef>

namespace zuntest {

class AllocationMeter {
public:
    struct Figures {
        size_t largest = 0;
        size_t requested = 0;
        size_t peak = 0;
        size_t blocks = 0;
    };

    AllocationMeter();
    ~AllocationMeter();
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    Figures Read() const;
};

}  // namespace zuntest
