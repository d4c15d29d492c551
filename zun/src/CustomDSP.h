#pragma once
// An insert on an auxiliary bus: reads the bus's summed input and writes its processed
// output, both 32-bit stereo frames. The caller keeps owning the insert.

#include "zun/src/ZunAlloc.h"

namespace zun {

class CustomDSP : public ZunAllocated {
public:
    // The only kind of bus an insert goes on.
    static constexpr int kAuxiliaryBusType = 2;

    CustomDSP() = default;
    virtual ~CustomDSP() = 0;
    CustomDSP(const CustomDSP&) = delete;
    CustomDSP& operator=(const CustomDSP&) = delete;

    virtual void Process(int* input, int* output, int frames) = 0;
    // Stores the rate; accepts only an auxiliary bus with no flags.
    virtual bool ConnectToBus(float sampleRate, int busType, int flags);
    virtual void DisconnectFromBus() {}
    // Whether Process will write output for a block (hadInput: the bus had generators).
    virtual bool WillOutput(bool) { return true; }

    float GetSampleRate() const { return m_sampleRate; }

protected:
    // -1 until connected.
    float m_sampleRate = -1.0f;
};

}  // namespace zun
