#pragma once
// The software-mixing driver: the device layer asks it for blocks of 16-bit stereo frames
// (FillBuffer) and it mixes every voice through the bus graph. It holds the listener and
// general 3D values and hands them to the voices at each mix.
//
// The driver mutex serialises mixing with every change of voices, buses and 3D values;
// the mixing and work buffers are process-wide (there is one driver) and used only under
// it.

#include <atomic>

#include "zun/src/DriverCallbackSourceInterface.h"
#include "zun/src/DriverInterface.h"
#include "zun/src/Mutex.h"
#include "zun/src/TrackParams.h"
#include "zun/src/Zun3DParameters.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class DriverCallbackInterface : public DriverInterface, public ZunAllocated {
public:
    // A growable scratch buffer.
    struct SharedBuffer {
        int m_capacity = 0;  // bytes
        void* m_data = nullptr;
    };

    DriverCallbackInterface();
    ~DriverCallbackInterface() override;

    // Empties the shared buffers.
    void Init(void* params) override;
    // Runs the bus volume fades.
    void Update(float dt) override;
    void Set3DParameter(int type, void* value) override;
    // Type 0: value is a BusRoutingChange for the bus manager.
    void SetDSPParameter(int type, void* value) override;

    // Mixes frames stereo frames into out, while the output is active.
    virtual void FillBuffer(short* out, int frames);

    // Every listener and general 3D value back to its default.
    void SetDefaultParameter();

    // The shared work buffer, holding at least bytes; null (capacity 0) when it cannot
    // be had. Only under the driver mutex.
    static void* GetWorkBuffer(int bytes);

    bool IsOutputActive() const { return m_outputActive.load(std::memory_order_acquire); }

    static SharedBuffer m_sMixingBuffer;
    static SharedBuffer m_sWorkBuffer;
    // A vector path of the mix; never enabled.
    static bool enableNeon;

protected:
    // The mix of FillBuffer; the caller holds the driver mutex.
    void _FillBuffer(short* out, int frames);

    // A voice on the master bus; null unless the output is active or when there is no
    // bus manager. The caller holds the driver mutex.
    DriverSourceInterface* CreateMixerSource(const TrackParams* track, const void* driverParams);
    // Detaches the voice from its bus and destroys it. The caller holds the driver mutex.
    void DestroyMixerSource(DriverSourceInterface* source);

    Mutex m_driverMutex;
    std::atomic<bool> m_outputActive{false};
    int m_nextSourceId = 1;
    ListenerParameters m_listenerParameters;
    Zun3DGeneralParameters m_generalParameters;
};

}  // namespace zun
