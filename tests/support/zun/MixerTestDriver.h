#pragma once
// The software mixer without a device: a driver whose output is always active, mixing at
// a chosen rate and period, with voices on the master bus. Tests and benchmarks pull
// blocks from it with Mix. Destroying it releases the bus manager, so destroy its voices
// first.

#include <cstdint>
#include <vector>

#include "zun/src/DriverCallbackInterface.h"
#include "zun/src/DriverCallbackSourceInterface.h"

namespace zuntest {

class MixerTestDriver : public zun::DriverCallbackInterface {
public:
    explicit MixerTestDriver(int rate = 44100, float periodSeconds = 0.02f);
    ~MixerTestDriver() override;

    void Shutdown() override {}
    void Suspend() override {}
    void Resume() override {}
    void PrintDebug() override {}
    zun::DriverSourceInterface* CreateDriverSource(void* trackParams, void* driverParams, int priority) override;
    void DestroyDriverSource(zun::DriverSourceInterface* source) override;

    // A 16-bit voice of channels at rate, with bufferCount queue slots.
    zun::DriverCallbackSourceInterface* CreateVoice(int channels, int rate, int bufferCount = 3);
    void DestroyVoice(zun::DriverCallbackSourceInterface* voice);

    // The next frames stereo frames of the driver's output.
    std::vector<int16_t> Mix(int frames);
};

// Feeds a voice as an emitter would: consecutive chunks of one interleaved 16-bit signal,
// uploaded while the voice asks for data. The signal must outlive the voice's use of it.
class VoiceFeeder {
public:
    VoiceFeeder(const std::vector<int16_t>& samples, int channels, int chunkFrames);

    // Uploads chunks while the voice needs data and some is left; the chunks uploaded.
    int Feed(zun::DriverSourceInterface* voice);
    bool Done() const { return m_next >= m_frames; }

private:
    const std::vector<int16_t>& m_samples;
    int m_channels;
    int m_chunkFrames;
    int m_frames;
    int m_next = 0;
};

}  // namespace zuntest
