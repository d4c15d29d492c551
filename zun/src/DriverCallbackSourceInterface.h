#pragma once
// A voice of the software mixer: a small ring of PCM buffers uploaded by its emitter,
// mixed, resampled by its pitch to the driver's rate, into the bus it is attached to.
// Mono voices are placed in 3D (distance, cone, pan and Doppler); stereo voices are mixed
// with their gain only. Only 16-bit PCM is mixed; gains and steps are Q14.
//
// Every operation takes the voice mutex. The bus calls GetData with the driver and bus
// mutexes held, so a voice never takes those while it holds its own.

#include <atomic>
#include <cstdint>

#include "zun/src/DriverSourceInterface.h"
#include "zun/src/MinibusDataGeneratorInterface.h"
#include "zun/src/Mutex.h"
#include "zun/src/TrackParams.h"
#include "zun/src/Zun3DParameters.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class DriverCallbackSourceInterface : public MinibusDataGeneratorInterface,
                                      public DriverSourceInterface,
                                      public ZunAllocated {
public:
    enum State : int {
        STATE_UNUSABLE = -1,
        STATE_IDLE = 0,
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
        STATE_STOPPED = 3,
    };

    // One slot of the queue. The memory is the emitter's and stays valid until the slot
    // is free again.
    struct Buffer {
        const uint8_t* m_data = nullptr;
        // Bytes still counted as queued.
        int m_size = 0;
        int m_uploadedSize = 0;
        // Q14 part of the play position.
        int m_fraction = 0;
        // Frames played from this buffer.
        int m_framePosition = 0;
        bool m_free = true;
    };

    static constexpr int kDefaultBufferCount = 3;

    // driverParams: null, or a pointer whose first int is the buffer count. A source id of
    // 0 makes a voice without a queue (unusable).
    DriverCallbackSourceInterface(const TrackParams& track, const void* driverParams, int sourceId);
    ~DriverCallbackSourceInterface() override;

    // The bus's pull: FillBuffer (the rate is not used).
    void GetData(int* buffer, int frames, int sampleRate) override;

    void Play() override;
    void Stop() override;
    void Pause() override;
    void Reset() override;
    int GetState() override;
    int GetByteOffset() override;
    void SetByteOffset(int offset) override;
    bool NeedData() override;
    void UploadData(void* data, int bytes) override;
    void SetGain(float gain) override;
    void SetPitch(float pitch) override;
    float GetGain() override;
    float GetPitch() override;
    void Set3DParameter(int type, void* value) override;
    // Type 0: value is a bus name; the voice moves to that bus.
    void SetDSPParameter(int type, void* value) override;
    void Update(float dt) override;
    bool AllowBufferReference() override { return true; }
    int GetBufferCount() override { return m_bufferCount; }
    void FreeDisposableData(int bytes, int& buffersFreed, int& bytesFreed) override;
    // Adds frames stereo frames of this voice into mix.
    virtual void FillBuffer(int* mix, int frames);
    void Init() override;
    void Cleanup() override;

    int GetSourceId() const { return m_sourceId; }

    // 3D placement from the emitter's values and the shared listener values (the caller
    // holds the voice mutex, or owns the voice alone). Gains are Q14, truncated.
    int GetDistanceGain();
    int GetDirectionalGain();
    void GetStereoPanning(int& left, int& right);
    float GetDopplerPitch();
    void GetNormalizedPosition(float& x, float& y, float& z);

    // The driver hands its listener and general values to every voice at the start of
    // each mix (under the driver mutex).
    static void Set3DParameters(const ListenerParameters& listener, const Zun3DGeneralParameters& general);

    // Set by the device layer: the rate voices are mixed at (also handed to the bus
    // manager) and the period between two mixes.
    static void SetDriverSampleRate(int rate);
    static void SetDriverCallbackPeriod(float seconds);
    static int GetDriverSampleRate() { return s_driverSampleRate.load(std::memory_order_relaxed); }
    // Q14 seconds.
    static int GetDriverCallbackPeriod() { return s_driverCallbackPeriod.load(std::memory_order_relaxed); }

    static ListenerParameters s_listenerParameters;
    static int s_distanceModel;
    static float s_dopplerFactor;
    static int s_enable3dSimulation;
    static float s_tweakParameters[kZun3DTweakCount];
    static float s_alteredSpeedOfSound;

    // The gains of one fill, with their ramp and fade (DriverCallbackSourceMix.cpp).
    struct Ramp;

private:

    int NextIndex(int index) const { return (index + 1) % m_bufferCount; }
    bool HasQueue() const { return m_queue && m_bufferCount > 0; }
    void FreeAllSlots();
    // Frames the queue can still deliver, up to frames (-1: no slots, or every slot holds
    // data and they are still short).
    int GetNbAvailableSamples(int frames);
    // Copies up to bytes of queued PCM into buffer and moves the play position on by
    // advance (Q14 frames); the bytes copied.
    int GetWorkData(uint8_t* buffer, int bytes, int64_t advance);
    // The gain targets of this fill and the ramp towards them.
    void StartRamp(Ramp& ramp, int frames, int available);
    void FillDirect(int* mix, int frames);
    void FillInterpolated(int* mix, int frames, int step);

    // Q14 seconds; smoothed engine update period.
    int m_smoothedUpdatePeriod = 540;
    Mutex m_mutex;
    float m_rateRatio = 1.0f;
    TrackParams m_trackParams;
    int m_rampLength = 0;
    bool m_gainsInitialised = false;
    int m_gain = 16384;
    int m_currentGains[2] = {0, 0};
    int m_targetPitch = 16384;
    int m_currentPitch = 16384;
    int m_pitchStep = 0;
    int m_resampleStep = 16384;
    float m_maxStep = 0.0f;
    float m_maxPitch = 0.0f;
    int m_bufferCount = kDefaultBufferCount;
    int m_writeIndex = 0;
    int m_readIndex = 0;
    int m_state = STATE_IDLE;
    int m_sourceId = 0;
    int m_byteOffset = 0;
    int m_frameSize = 0;
    Buffer* m_queue = nullptr;
    Zun3DEmitterParameters m_3d;

    static std::atomic<int> s_driverSampleRate;
    static std::atomic<int> s_driverCallbackPeriod;
};

}  // namespace zun
