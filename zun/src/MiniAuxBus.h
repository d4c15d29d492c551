#pragma once
// An auxiliary bus ("AUX1", "AUX2"): sums its generators, may pass the sum through a DSP
// insert, and hands the master its dry sum and the insert's output at their volumes.

#include <atomic>

#include "zun/src/CustomDSP.h"
#include "zun/src/MiniBus.h"

namespace zun {

class MiniAuxBus : public MiniBus {
public:
    MiniAuxBus() = default;
    ~MiniAuxBus() override = default;

    void Update(float dt) override { AdvanceFades(dt); }

    // Adds the bus's dry signal into dry and its processed signal into wet. The caller
    // (the master's mix) holds the driver mutex.
    void FillBuffer(int* dry, int* wet, int frames);

    // Installs an insert that accepts this bus (the previous one is disconnected); null
    // is ignored. The insert stays the caller's.
    void SetDSP(CustomDSP* dsp);
    // Asks for the insert to go; the next mix of the bus processes its block with it
    // one last time, then disconnects it. Takes no lock.
    void RemoveDSP() { m_removeRequested.store(true, std::memory_order_release); }
    CustomDSP* GetDSP();
    bool GetDSPPresence();

private:
    CustomDSP* m_dsp = nullptr;
    bool m_dspPresent = false;
    std::atomic<bool> m_removeRequested{false};
};

}  // namespace zun
