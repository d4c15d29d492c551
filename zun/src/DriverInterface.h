#pragma once
// The output driver as the engine sees it: lifecycle, settings handed down from the
// engine, and the voices (driver sources) it creates for emitters.

#include "zun/src/DriverSourceInterface.h"

namespace zun {

// Output channel layouts; the software mixer always produces stereo.
enum ZunOutputMode : int {
    ZUN_OUTPUT_STEREO = 1,
};

// Receiver of recorded audio; no driver of this system records.
class RecordedAudioReceptor;

class DriverInterface {
public:
    virtual ~DriverInterface() = default;

    virtual void Init(void* params) = 0;
    virtual void Shutdown() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void RampOut() {}
    virtual void RampIn() {}
    virtual void Update(float) {}
    virtual void Set3DParameter(int type, void* value) = 0;
    virtual void SetDSPParameter(int, void*) {}
    virtual void SetStaticBusRouting(char*) {}
    virtual void SetDynamicBusRouting(char*) {}
    virtual void SetSFXPresetActive(int, bool, float) {}
    virtual int SetOutputMode(ZunOutputMode) { return 0; }
    virtual int GetOutputMode() { return ZUN_OUTPUT_STEREO; }
    virtual void PrintDebug() = 0;
    // trackParams is a TrackParams*; driverParams null or a pointer whose first int is
    // the voice's buffer count. Null when no voice can be made.
    virtual DriverSourceInterface* CreateDriverSource(void* trackParams, void* driverParams, int priority) = 0;
    virtual void DestroyDriverSource(DriverSourceInterface* source) = 0;
    virtual int SetMicrophoneCallback(RecordedAudioReceptor*) { return 0; }
    virtual void RemoveMicrophoneCallback() {}
};

// The platform's output driver, initialised; the engine keeps it until teardown.
DriverInterface* CreateDriver();

}  // namespace zun
