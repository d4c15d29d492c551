#pragma once
// The audio engine's output driver on Android: the software mixer written to the device
// by one of two paths, chosen at initialisation by the API level set from outside.
//
// - Below level 9, the platform's audio track: a writer thread of the driver's own mixes
//   one period at 44100 Hz, resamples it to the device's native rate, writes it to the
//   track and paces itself against the clock (DriverAndroid.cpp). A missing Java VM or
//   track class leaves the driver silent (path 0).
// - From level 9, an OpenSL ES buffer-queue player at 44100 Hz: its queue holds two
//   buffers, used in turn, and the platform's completion callback mixes the next one
//   (DriverAndroidOpenSL.cpp). A step of starting it that fails undoes the others and
//   leaves the driver silent, with one console line.
//
// Locks: the driver mutex (mixing and every voice, bus and 3D change) comes before the
// pause mutex; the writer never holds the pause mutex while it takes the driver mutex.
// The OpenSL ES callback takes the driver mutex on the platform's thread, so the player
// is destroyed outside that mutex: destroying it waits for a callback in flight.

#include <jni.h>
#include <pthread.h>

#include <atomic>

#include "platform/opensles/OpenSLES.h"
#include "zun/src/AudioTrackSink.h"
#include "zun/src/AudioTrackSinkJni.h"
#include "zun/src/DriverCallbackInterface.h"
#include "zun/src/ZunClock.h"
#include "zun/src/ZunExports.h"

namespace zun {

class DriverAndroid : public DriverCallbackInterface {
public:
    enum OutputPath : int {
        PATH_NONE = 0,
        PATH_AUDIO_TRACK = 1,
        PATH_OPENSL = 2,
    };

    static constexpr int kMixerRate = 44100;
    // 44100 × 16384: the resample step is this over the native rate.
    static constexpr double kStepNumerator = 722534400.0;
    // 9.0 frames: the first output frame interpolates between history frames 7 and 8.
    static constexpr int kResampleStart = 0x24000;
    static constexpr int kHistoryFrames = 8;
    // OpenSL ES: two buffers of 1014 stereo frames, a callback period of 23 ms.
    static constexpr int kOpenSLBufferBytes = 4056;
    static constexpr int kOpenSLBufferFrames = kOpenSLBufferBytes / 4;
    static constexpr int kOpenSLQueueBuffers = 2;
    static constexpr float kOpenSLPeriodSeconds = 0.023f;

    // Builds the mixer and initialises. A null sink is the JNI audio track, a null clock
    // the system clock; a sink given here stays the caller's and must outlive the driver.
    explicit DriverAndroid(AudioTrackSink* sink = nullptr, ZunClock* clock = nullptr);
    ~DriverAndroid() override;

    void Init(void* params) override;
    void Shutdown() override;
    void Suspend() override;
    void Resume() override;
    void Update(float dt) override;
    void PrintDebug() override {}
    DriverSourceInterface* CreateDriverSource(void* trackParams, void* driverParams, int priority) override;
    void DestroyDriverSource(DriverSourceInterface* source) override;
    int SetMicrophoneCallback(RecordedAudioReceptor*) override { return 0; }
    void RemoveMicrophoneCallback() override {}

    int GetOutputPath() const { return m_outputPath.load(std::memory_order_acquire); }
    int GetPeriodFrames() const { return m_periodFrames; }
    int GetMinimumBufferFrames() const { return m_minimumBufferFrames; }
    int GetResampleStep() const { return m_resampleStep; }
    // Stereo frames the resample buffer holds.
    int GetResampleBufferFrames() const { return m_resampleBufferFrames; }

    // Set from outside before the engine starts.
    static JavaVM* s_javaVM;
    static int s_androidAPILevel;
    static double m_dataThresholdRatio;

private:
    static void* WriterEntry(void* self);
    bool _InitAT();
    void UpdateThreadedAT();
    void DoCallbackAT();
    void _SuspendAT();
    void _ResumeAT();
    void _ShutdownAT();
    void FreeBuffers();

    bool _InitOSL();
    // The buffer queue's completion callback (context: the driver).
    static void BufferQueueCallbackOSL(SLBufferQueueItf queue, void* context);
    void DoCallbackOSL();
    // With the driver mutex held: mixes and enqueues buffers until the queue holds two.
    void FillQueueOSL();
    void _SuspendOSL();
    void _ResumeOSL();
    void _ShutdownOSL();
    // Takes the OpenSL ES objects out of the driver (driver mutex held).
    struct OpenSLObjects {
        SLObjectItf player = nullptr;
        SLObjectItf outputMix = nullptr;
        SLObjectItf engine = nullptr;
    };
    OpenSLObjects ReleaseOSLObjects();
    // Destroys them, newest first; a player's thread is joined.
    static void DestroyOSLObjects(const OpenSLObjects& objects);
    // Once no player can read them (driver mutex held).
    void FreeBuffersOSL();

    AudioTrackSinkJni m_jniSink;
    AudioTrackSink* m_sink;
    ZunClock* m_clock;

    std::atomic<int> m_outputPath{PATH_NONE};
    int m_externalSampleRate = kMixerRate;
    int m_resampleStep = 16384;
    int m_resamplePosition = kResampleStart;
    int16_t* m_resampleBuffer = nullptr;
    int m_resampleBufferFrames = 0;
    // The period as the mixer writes it (the track is written from here).
    int16_t* m_outputBuffer = nullptr;
    int m_minimumBufferFrames = 0;
    int m_periodFrames = 0;

    std::atomic<bool> m_running{false};
    pthread_t m_writer{};
    bool m_writerStarted = false;

    // Guarded by the pause mutex: the pause flag and the pacing clock.
    pthread_mutex_t m_pauseMutex;
    pthread_cond_t m_pauseCondition;
    bool m_paused = false;
    double m_updateTime = 0.0;
    double m_dataThreshold = 0.0;
    double m_dataDuration = 0.0;
    double m_updateStartTime = 0.0;
    bool m_firstCallbackDone = false;

    // OpenSL ES, all under the driver mutex.
    SLObjectItf m_slEngineObject = nullptr;
    SLEngineItf m_slEngine = nullptr;
    SLObjectItf m_slOutputMix = nullptr;
    SLObjectItf m_slPlayer = nullptr;
    SLPlayItf m_slPlay = nullptr;
    SLBufferQueueItf m_slQueue = nullptr;
    // Allocated by the first callback.
    int16_t* m_slBuffers[kOpenSLQueueBuffers] = {};
    int m_slNextBuffer = 0;
};

}  // namespace zun
