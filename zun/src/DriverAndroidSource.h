#pragma once
// The Android driver's voice: the software mixer's voice as it is, initialised at once.

#include "zun/src/DriverCallbackSourceInterface.h"

namespace zun {

class DriverAndroidSource : public DriverCallbackSourceInterface {
public:
    DriverAndroidSource(const TrackParams& track, const void* driverParams, int sourceId)
        : DriverCallbackSourceInterface(track, driverParams, sourceId) {
        Init();
    }

    void PrintDebug() override {}
};

}  // namespace zun
