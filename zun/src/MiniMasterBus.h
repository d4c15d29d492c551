#pragma once
// The master bus (id 0): sums its own generators and both auxiliary buses into the
// driver's mixing buffer.

#include "zun/src/MiniAuxBus.h"
#include "zun/src/MiniBus.h"

namespace zun {

class MiniMasterBus : public MiniBus {
public:
    MiniMasterBus() = default;
    ~MiniMasterBus() override = default;

    // The master's volumes never fade.
    void Update(float) override {}

    // Writes frames stereo frames of the mix into out (which the caller has zeroed); the
    // caller holds the driver mutex. Out stays untouched when no buffer can be had.
    void FillBuffer(int* out, int frames);

    // Input buses are not owned.
    void RegisterInputBus(MiniAuxBus* bus);
    void UnregisterInputBus(MiniAuxBus* bus);

private:
    ZunVector<MiniAuxBus*> m_inputBuses;
};

}  // namespace zun
