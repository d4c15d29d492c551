/*
 * Feeds the audio track from one writer thread. Init works out rates, buffers and pacing under the
 * driver mutex and starts the thread, which creates the track, loops over mix, resample, write and
 * sleep, and finally tears the track down itself. The output path tells which way was chosen,
 * while the active flag turns true only once the track plays. Shutdown must join the writer before
 * the buffers and the pause mutex go. The API level and threshold ratio are read during Init, so a
 * later change waits for the next one.
 */
#include "zun/src/DriverAndroid.h"

#include <cstdlib>
#include <cstring>

#include "zun/src/Console.h"
#include "zun/src/Q14.h"

namespace zun {

JavaVM* DriverAndroid::s_javaVM = nullptr;
// Level 3 is below kOpenSLAPILevel, so a program that never sets a level gets the audio track
// path.
int DriverAndroid::s_androidAPILevel = 3;
double DriverAndroid::m_dataThresholdRatio = 1.0;

namespace {
// The first level whose devices would take the OpenSL ES path.
constexpr int kOpenSLAPILevel = 9;
// One period is about 23 ms of the native rate.
constexpr float kPeriodSeconds = 0.02322f;
// Resample buffers beyond this many frames are refused.
constexpr int64_t kMaxResampleFrames = 1 << 24;
}  // namespace

DriverInterface* CreateDriver() { return new DriverAndroid(); }

DriverAndroid::DriverAndroid(AudioTrackSink* sink, ZunClock* clock)
    : m_sink(sink ? sink : &m_jniSink), m_clock(clock ? clock : &ZunClock::System()) {
    // The mutex and condition must exist before Init, because Init locks the mutex and may start
    // the writer that waits on both.
    pthread_mutex_init(&m_pauseMutex, nullptr);
    pthread_cond_init(&m_pauseCondition, nullptr);
    Init(nullptr);
}

DriverAndroid::~DriverAndroid() {
    Shutdown();
    pthread_cond_destroy(&m_pauseCondition);
    pthread_mutex_destroy(&m_pauseMutex);
}

// Does nothing while a writer is still to be joined or OpenSL ES is running. A writer that failed
// to make its track also counts until Shutdown joins it. The driver mutex is held throughout,
// which keeps a new writer waiting until everything is set.
void DriverAndroid::Init(void* params) {
    MutexLock lock(m_driverMutex);
    if (m_writerStarted || GetOutputPath() == PATH_OPENSL) return;
    DriverCallbackInterface::Init(params);
    SetDefaultParameter();
    if (s_androidAPILevel < kOpenSLAPILevel) {
        _InitAT();
    } else {
        _InitOSL();
    }
    SetDefaultParameter();
}

bool DriverAndroid::_InitAT() {
    DriverCallbackSourceInterface::SetDriverSampleRate(kMixerRate);
    if (!m_sink->Open()) return false;

    int rate = m_sink->GetNativeOutputSampleRate();
    if (rate <= 0) return false;
    m_externalSampleRate = rate;
    int minimumBytes = m_sink->GetMinBufferSize(rate);
    if (minimumBytes < 4) return false;
    m_minimumBufferFrames = minimumBytes / 4;

    int period = static_cast<int>(static_cast<float>(rate) * kPeriodSeconds);
    // Both buffers are sized from the minimum buffer, so a period may not exceed it. At 48000 Hz
    // the period is 1114 frames, unless the minimum is smaller.
    if (period > m_minimumBufferFrames) period = m_minimumBufferFrames;
    if (period <= 0) return false;
    m_periodFrames = period;

    // Source frames per output frame in Q14, rounded to nearest: 48000 Hz gives 15053, about
    // 0.919, and 44100 Hz gives exactly 16384, which needs no resampling.
    int step = static_cast<int>(kStepNumerator / rate + 0.5);
    if (step <= 0) return false;
    // Whatever a period mixes behind the history: at most (period × step >> 14) + 2
    // frames, the first period being the largest.
    int64_t frames = ((static_cast<int64_t>(step) * m_minimumBufferFrames) >> kQ14Shift) + 10;
    if (frames > kMaxResampleFrames) return false;

    FreeBuffers();
    // Zeroed memory makes the history before the first mixed frame silence.
    m_resampleBuffer = static_cast<int16_t*>(std::calloc(static_cast<size_t>(frames), 4));
    m_outputBuffer = static_cast<int16_t*>(std::calloc(static_cast<size_t>(m_minimumBufferFrames), 4));
    if (!m_resampleBuffer || !m_outputBuffer) {
        FreeBuffers();
        return false;
    }
    m_resampleBufferFrames = static_cast<int>(frames);
    m_resampleStep = step;
    m_resamplePosition = kResampleStart;

    pthread_mutex_lock(&m_pauseMutex);
    m_updateTime = static_cast<double>(period) / rate;
    // Negative seconds: how far the written audio may lag the clock before the writer stops
    // sleeping. With 4096 frames at 48000 Hz and ratio 1 it is about -0.085.
    m_dataThreshold = -(static_cast<double>(m_minimumBufferFrames) / rate * m_dataThresholdRatio);
    m_dataDuration = 0.0;
    m_paused = false;
    m_firstCallbackDone = false;
    pthread_mutex_unlock(&m_pauseMutex);
    DriverCallbackSourceInterface::SetDriverCallbackPeriod(static_cast<float>(m_updateTime));

    m_outputPath.store(PATH_AUDIO_TRACK, std::memory_order_release);
    m_running.store(true, std::memory_order_release);
    if (pthread_create(&m_writer, nullptr, &DriverAndroid::WriterEntry, this) != 0) {
        m_running.store(false, std::memory_order_release);
        m_outputPath.store(PATH_NONE, std::memory_order_release);
        FreeBuffers();
        return false;
    }
    // Set only once the thread exists, since Shutdown decides by this flag whether there is a
    // thread to join.
    m_writerStarted = true;
    return true;
}

void* DriverAndroid::WriterEntry(void* self) {
    static_cast<DriverAndroid*>(self)->UpdateThreadedAT();
    return nullptr;
}

void DriverAndroid::UpdateThreadedAT() {
    // Waits here until Init has finished.
    m_driverMutex.Lock();
    // Attaching, creating, writing and detaching all happen on this thread, as JNI attachment
    // belongs to a single thread.
    bool attached = m_sink->AttachWriter();
    bool created = attached && m_sink->CreateTrack(m_externalSampleRate, m_minimumBufferFrames * 4);
    if (!created) {
        // Nothing will ever be heard: the driver is silent from here on.
        m_outputPath.store(PATH_NONE, std::memory_order_release);
        if (attached) m_sink->DetachWriter();
        m_driverMutex.Unlock();
        return;
    }
    m_sink->Play();
    m_outputActive.store(true, std::memory_order_release);
    m_driverMutex.Unlock();

    pthread_mutex_lock(&m_pauseMutex);
    m_updateStartTime = m_clock->Now();
    pthread_mutex_unlock(&m_pauseMutex);

    while (m_running.load(std::memory_order_acquire)) {
        bool waited = false;
        pthread_mutex_lock(&m_pauseMutex);
        // Rechecks the flags after each wake-up, since a condition wait can return without a
        // signal and shutdown must also end it.
        while (m_paused && m_running.load(std::memory_order_acquire)) {
            pthread_cond_wait(&m_pauseCondition, &m_pauseMutex);
            waited = true;
        }
        pthread_mutex_unlock(&m_pauseMutex);
        if (waited) m_clock->SleepUs(1);
        if (!m_running.load(std::memory_order_acquire)) break;
        DoCallbackAT();
    }

    m_outputActive.store(false, std::memory_order_release);
    // Suspend and resume test the active flag under this mutex, so once it is cleared and the
    // mutex taken, neither can touch the track being released.
    m_driverMutex.Lock();
    m_sink->Stop();
    m_sink->Release();
    m_sink->DestroyTrack();
    m_sink->DetachWriter();
    m_driverMutex.Unlock();
}

void DriverAndroid::DoCallbackAT() {
    int frames = m_periodFrames;
    {
        // The mix goes into native memory: no Java array is held while the writer waits
        // for this mutex (the GL thread calls the track under it) or mixes.
        MutexLock lock(m_driverMutex);
        if (m_resampleStep == kQ14One) {
            _FillBuffer(m_outputBuffer, frames);
        } else {
            int step = m_resampleStep;
            int64_t position = m_resamplePosition;
            // Source frames to mix for this period. At 48000 Hz the first one has 1114 × 15053 +
            // 147456 = 16916498, which is 1032 whole frames, less 7 makes 1025. They land behind
            // the 8 history frames, so the last interpolation still has its right-hand neighbour.
            int64_t need = ((static_cast<int64_t>(frames) * step + position) >> kQ14Shift) - 7;
            if (need < 0) need = 0;
            int16_t* history = m_resampleBuffer;
            if (need > 0) _FillBuffer(history + kHistoryFrames * 2, static_cast<int>(need));
            int16_t* out = m_outputBuffer;
            for (int i = 0; i < frames; ++i, position += step) {
                const int16_t* a = history + ((position >> kQ14Shift) - 2) * 2;
                int fraction = static_cast<int>(position & kQ14FractionMask);
                // Linear interpolation between neighbouring frames: 1000 and 2000 at fraction 8192
                // give 1500. The product of a 14-bit fraction and the widest 16-bit difference
                // stays below 2^31.
                out[2 * i] = ClampToS16(a[0] + ((fraction * (a[2] - a[0])) >> kQ14Shift));
                out[2 * i + 1] = ClampToS16(a[1] + ((fraction * (a[3] - a[1])) >> kQ14Shift));
            }
            // The last eight frames become the next history. The ranges overlap when fewer than
            // eight frames were mixed, hence memmove. The position moves back by the same count,
            // in the example to 122898, or 7.5 frames, so the next period continues without a
            // jump.
            std::memmove(history, history + need * 2, kHistoryFrames * 4);
            m_resamplePosition = static_cast<int>(position - (need << kQ14Shift));
        }
    }

    // The track may take less than asked; an error ends this period's write.
    const int bytes = frames * 4;
    int offset = 0;
    // Runs without the driver mutex, so a slow write does not hold up voice changes. The offset
    // counts bytes but the buffer is indexed in samples, so an odd count cannot be continued and
    // ends the loop.
    while (offset < bytes) {
        int written = m_sink->Write(m_outputBuffer + offset / 2, bytes - offset);
        if (written <= 0 || (written & 1)) break;
        offset += written;
    }

    pthread_mutex_lock(&m_pauseMutex);
    m_dataDuration += m_updateTime;
    double now = m_clock->Now();
    // Restarts the clock after the first write, so that start-up time is not counted as lag.
    if (!m_firstCallbackDone) {
        m_firstCallbackDone = true;
        m_updateStartTime = now;
    }
    bool ahead = m_dataDuration - (now - m_updateStartTime) > m_dataThreshold;
    unsigned sleepUs = static_cast<unsigned>(m_updateTime * 1000000.0);
    pthread_mutex_unlock(&m_pauseMutex);
    // Sleeps with no mutex held, leaving suspend, resume and shutdown free to proceed.
    if (ahead) m_clock->SleepUs(sleepUs);
}

void DriverAndroid::Suspend() {
    int path = GetOutputPath();
    if (path == PATH_AUDIO_TRACK) _SuspendAT();
    if (path == PATH_OPENSL) _SuspendOSL();
}

void DriverAndroid::Resume() {
    int path = GetOutputPath();
    if (path == PATH_AUDIO_TRACK) _ResumeAT();
    if (path == PATH_OPENSL) _ResumeOSL();
}

void DriverAndroid::_SuspendAT() {
    MutexLock lock(m_driverMutex);
    if (!IsOutputActive()) return;
    m_sink->Pause();
    pthread_mutex_lock(&m_pauseMutex);
    m_paused = true;
    // Books the time played so far; resuming restarts the clock, so the pause itself never counts
    // as lag.
    m_dataDuration -= m_clock->Now() - m_updateStartTime;
    pthread_mutex_unlock(&m_pauseMutex);
}

void DriverAndroid::_ResumeAT() {
    MutexLock lock(m_driverMutex);
    if (!IsOutputActive()) return;
    m_sink->Play();
    pthread_mutex_lock(&m_pauseMutex);
    m_paused = false;
    pthread_cond_signal(&m_pauseCondition);
    m_updateStartTime = m_clock->Now();
    pthread_mutex_unlock(&m_pauseMutex);
    m_sink->GetPlayState();
}

// The driver mutex is taken only after the join: the writer needs it to release the track, and
// holding it here would deadlock. A repeated call finds nothing left to do.
void DriverAndroid::Shutdown() {
    // A writer that failed to make its track has already left path 1, but is joined here.
    if (m_writerStarted) _ShutdownAT();
    if (GetOutputPath() == PATH_OPENSL) _ShutdownOSL();
    m_outputPath.store(PATH_NONE, std::memory_order_release);
    MutexLock lock(m_driverMutex);
    FreeBuffers();
}

void DriverAndroid::_ShutdownAT() {
    m_running.store(false, std::memory_order_release);
    pthread_mutex_lock(&m_pauseMutex);
    // Changing the flag under the pause mutex keeps the signal from falling between the writer's
    // test and its wait. The join then lasts until the current write and sleep are over.
    m_paused = false;
    pthread_cond_signal(&m_pauseCondition);
    pthread_mutex_unlock(&m_pauseMutex);
    pthread_join(m_writer, nullptr);
    m_writerStarted = false;
}

void DriverAndroid::Update(float dt) {
    int path = GetOutputPath();
    if (path == PATH_AUDIO_TRACK || path == PATH_OPENSL) DriverCallbackInterface::Update(dt);
}

// Returns null for null track parameters, and also until the writer has its track playing. The
// priority is ignored.
DriverSourceInterface* DriverAndroid::CreateDriverSource(void* trackParams, void* driverParams, int) {
    MutexLock lock(m_driverMutex);
    return CreateMixerSource(static_cast<const TrackParams*>(trackParams), driverParams);
}

void DriverAndroid::DestroyDriverSource(DriverSourceInterface* source) {
    MutexLock lock(m_driverMutex);
    DestroyMixerSource(source);
}

void DriverAndroid::FreeBuffers() {
    std::free(m_resampleBuffer);
    std::free(m_outputBuffer);
    m_resampleBuffer = nullptr;
    m_outputBuffer = nullptr;
    m_resampleBufferFrames = 0;
}

}  // namespace zun

extern "C" {

void ZunSetJavaVM(JavaVM* vm) { zun::DriverAndroid::s_javaVM = vm; }

void ZunSetDataThreshold(double ratio) {
    // The negated test also catches NaN, which becomes 0; with 0 the writer skips its sleep as
    // soon as it is no longer ahead of the clock.
    if (!(ratio >= 0.0)) ratio = 0.0;
    if (ratio > 1.0) ratio = 1.0;
    zun::DriverAndroid::m_dataThresholdRatio = ratio;
}

void ZunSetAndroidAPILevel(int level) { zun::DriverAndroid::s_androidAPILevel = level; }

}  // extern "C"
