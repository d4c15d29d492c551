/*
 * Runs the mixer by hand, with no device callback: CreateVoice makes a voice, VoiceFeeder fills
 * its queue and Mix pulls the output. Creating and destroying sources both take m_driverMutex.
 */
#include "tests/support/zun/MixerTestDriver.h"

#include "zun/src/MiniBusManager.h"
#include "zun/src/TrackParams.h"

namespace zuntest {

MixerTestDriver::MixerTestDriver(int rate, float periodSeconds) {
    // Rate and period are static settings shared by all drivers in the process, so the driver
    // built last decides them. They are set before Init runs.
    zun::DriverCallbackSourceInterface::SetDriverSampleRate(rate);
    zun::DriverCallbackSourceInterface::SetDriverCallbackPeriod(periodSeconds);
    Init(nullptr);
    m_outputActive.store(true);
}

MixerTestDriver::~MixerTestDriver() {
    m_outputActive.store(false);
    zun::MiniBusManager::ReleaseInstance();
}

zun::DriverSourceInterface* MixerTestDriver::CreateDriverSource(void* trackParams, void* driverParams, int) {
    zun::MutexLock lock(m_driverMutex);
    return CreateMixerSource(static_cast<const zun::TrackParams*>(trackParams), driverParams);
}

void MixerTestDriver::DestroyDriverSource(zun::DriverSourceInterface* source) {
    zun::MutexLock lock(m_driverMutex);
    DestroyMixerSource(source);
}

zun::DriverCallbackSourceInterface* MixerTestDriver::CreateVoice(int channels, int rate, int bufferCount) {
    zun::TrackParams track;
    track.m_channels = channels;
    track.m_sampleRate = rate;
    track.m_bitsPerSample = 16;
    track.m_sampleCount = 0;
    return static_cast<zun::DriverCallbackSourceInterface*>(CreateDriverSource(&track, &bufferCount, 0));
}

void MixerTestDriver::DestroyVoice(zun::DriverCallbackSourceInterface* voice) { DestroyDriverSource(voice); }

std::vector<int16_t> MixerTestDriver::Mix(int frames) {
    // Output is stereo, so 441 frames need 882 samples.
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    FillBuffer(out.data(), frames);
    return out;
}

VoiceFeeder::VoiceFeeder(const std::vector<int16_t>& samples, int channels, int chunkFrames)
    : m_samples(samples),
      m_channels(channels),
      m_chunkFrames(chunkFrames),
      m_frames(static_cast<int>(samples.size()) / channels) {}

int VoiceFeeder::Feed(zun::DriverSourceInterface* voice) {
    int uploaded = 0;
    while (!Done() && voice->NeedData()) {
        // The last chunk may be shorter: 2500 frames in chunks of 1024 go up as 1024, 1024 and
        // 452.
        int frames = m_frames - m_next < m_chunkFrames ? m_frames - m_next : m_chunkFrames;
        const int16_t* start = m_samples.data() + static_cast<size_t>(m_next) * m_channels;
        // The size is in bytes, two per sample: 1024 stereo frames make 4096. The cast is needed
        // because UploadData takes a non-const pointer.
        voice->UploadData(const_cast<int16_t*>(start), frames * m_channels * 2);
        m_next += frames;
        ++uploaded;
    }
    return uploaded;
}

}  // namespace zuntest
