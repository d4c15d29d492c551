// The OpenSL ES path of the Android driver (API level 9 and above): a buffer-queue player
// of 16-bit stereo at 44100 Hz on an output mix. The queue holds two buffers of 1014
// frames, used in turn; each completion callback mixes the next one on the platform's
// thread under the driver mutex.

#include <cstdlib>

#include "zun/src/Console.h"
#include "zun/src/DriverAndroid.h"

namespace zun {

namespace {

// Says once why the path could not start.
void Refused(const char* step, SLresult result) {
    Console::PrintStatic(0, "DriverAndroid: OpenSL ES output could not start (%s failed with %u); no sound\n", step,
                         static_cast<unsigned>(result));
}

}  // namespace

bool DriverAndroid::_InitOSL() {
    DriverCallbackSourceInterface::SetDriverSampleRate(kMixerRate);
    DriverCallbackSourceInterface::SetDriverCallbackPeriod(kOpenSLPeriodSeconds);

    // Each step needs the ones before; a failure undoes them, newest first.
    const char* step = "creating the engine";
    SLresult result = slCreateEngine(&m_slEngineObject, 0, nullptr, 0, nullptr, nullptr);
    if (result == SL_RESULT_SUCCESS) {
        step = "realizing the engine";
        result = (*m_slEngineObject)->Realize(m_slEngineObject, SL_BOOLEAN_FALSE);
    }
    if (result == SL_RESULT_SUCCESS) {
        step = "getting the engine interface";
        result = (*m_slEngineObject)->GetInterface(m_slEngineObject, SL_IID_ENGINE, &m_slEngine);
    }
    if (result == SL_RESULT_SUCCESS) {
        step = "creating the output mix";
        result = (*m_slEngine)->CreateOutputMix(m_slEngine, &m_slOutputMix, 0, nullptr, nullptr);
    }
    if (result == SL_RESULT_SUCCESS) {
        step = "realizing the output mix";
        result = (*m_slOutputMix)->Realize(m_slOutputMix, SL_BOOLEAN_FALSE);
    }
    if (result == SL_RESULT_SUCCESS) {
        step = "creating the player";
        SLDataLocator_BufferQueue queue = {SL_DATALOCATOR_BUFFERQUEUE, kOpenSLQueueBuffers};
        SLDataFormat_PCM pcm = {SL_DATAFORMAT_PCM,          2,
                                SL_SAMPLINGRATE_44_1,       SL_PCMSAMPLEFORMAT_FIXED_16,
                                SL_PCMSAMPLEFORMAT_FIXED_16, SL_SPEAKER_FRONT_LEFT | SL_SPEAKER_FRONT_RIGHT,
                                SL_BYTEORDER_LITTLEENDIAN};
        SLDataSource source = {&queue, &pcm};
        SLDataLocator_OutputMix mix = {SL_DATALOCATOR_OUTPUTMIX, m_slOutputMix};
        SLDataSink sink = {&mix, nullptr};
        const SLInterfaceID ids[] = {SL_IID_BUFFERQUEUE};
        const SLboolean required[] = {SL_BOOLEAN_TRUE};
        result = (*m_slEngine)->CreateAudioPlayer(m_slEngine, &m_slPlayer, &source, &sink, 1, ids, required);
    }
    if (result == SL_RESULT_SUCCESS) {
        step = "realizing the player";
        result = (*m_slPlayer)->Realize(m_slPlayer, SL_BOOLEAN_FALSE);
    }
    if (result == SL_RESULT_SUCCESS) {
        step = "getting the play interface";
        result = (*m_slPlayer)->GetInterface(m_slPlayer, SL_IID_PLAY, &m_slPlay);
    }
    if (result == SL_RESULT_SUCCESS) {
        step = "getting the buffer queue interface";
        result = (*m_slPlayer)->GetInterface(m_slPlayer, SL_IID_BUFFERQUEUE, &m_slQueue);
    }
    if (result == SL_RESULT_SUCCESS) {
        step = "registering the callback";
        result = (*m_slQueue)->RegisterCallback(m_slQueue, &DriverAndroid::BufferQueueCallbackOSL, this);
    }
    if (result == SL_RESULT_SUCCESS) {
        // The first callback primes the queue; the mutex is already held.
        FillQueueOSL();
        step = "starting to play";
        result = (*m_slPlay)->SetPlayState(m_slPlay, SL_PLAYSTATE_PLAYING);
    }
    if (result != SL_RESULT_SUCCESS) {
        Refused(step, result);
        // Nothing of the player's thread can be waiting for the driver mutex yet: its
        // callback runs only while it plays.
        DestroyOSLObjects(ReleaseOSLObjects());
        FreeBuffersOSL();
        return false;
    }
    m_outputPath.store(PATH_OPENSL, std::memory_order_release);
    m_outputActive.store(true, std::memory_order_release);
    return true;
}

void DriverAndroid::BufferQueueCallbackOSL(SLBufferQueueItf, void* context) {
    static_cast<DriverAndroid*>(context)->DoCallbackOSL();
}

void DriverAndroid::DoCallbackOSL() {
    MutexLock lock(m_driverMutex);
    // Once shutdown has begun nothing more is queued.
    if (!IsOutputActive()) return;
    FillQueueOSL();
}

void DriverAndroid::FillQueueOSL() {
    if (!m_slQueue) return;
    if (!m_slBuffers[0]) {
        for (int16_t*& buffer : m_slBuffers) buffer = static_cast<int16_t*>(std::calloc(kOpenSLBufferBytes, 1));
        if (!m_slBuffers[0] || !m_slBuffers[1]) {
            FreeBuffersOSL();
            return;
        }
    }
    SLBufferQueueState state = {0, 0};
    if ((*m_slQueue)->GetState(m_slQueue, &state) != SL_RESULT_SUCCESS) return;
    while (state.count < static_cast<SLuint32>(kOpenSLQueueBuffers)) {
        int16_t* buffer = m_slBuffers[m_slNextBuffer];
        _FillBuffer(buffer, kOpenSLBufferFrames);
        if ((*m_slQueue)->Enqueue(m_slQueue, buffer, kOpenSLBufferBytes) != SL_RESULT_SUCCESS) return;
        m_slNextBuffer = (m_slNextBuffer + 1) % kOpenSLQueueBuffers;
        ++state.count;
    }
}

void DriverAndroid::_SuspendOSL() {
    MutexLock lock(m_driverMutex);
    if (IsOutputActive() && m_slPlay) (*m_slPlay)->SetPlayState(m_slPlay, SL_PLAYSTATE_PAUSED);
}

void DriverAndroid::_ResumeOSL() {
    MutexLock lock(m_driverMutex);
    if (IsOutputActive() && m_slPlay) (*m_slPlay)->SetPlayState(m_slPlay, SL_PLAYSTATE_PLAYING);
}

void DriverAndroid::_ShutdownOSL() {
    OpenSLObjects objects;
    {
        MutexLock lock(m_driverMutex);
        m_outputActive.store(false, std::memory_order_release);
        if (m_slPlay) (*m_slPlay)->SetPlayState(m_slPlay, SL_PLAYSTATE_STOPPED);
        objects = ReleaseOSLObjects();
    }
    // A callback in flight may be waiting for the driver mutex: it finds the output
    // inactive and returns, and only then can the player's thread be joined.
    DestroyOSLObjects(objects);
    MutexLock lock(m_driverMutex);
    FreeBuffersOSL();
}

void DriverAndroid::FreeBuffersOSL() {
    for (int16_t*& buffer : m_slBuffers) {
        std::free(buffer);
        buffer = nullptr;
    }
    m_slNextBuffer = 0;
}

DriverAndroid::OpenSLObjects DriverAndroid::ReleaseOSLObjects() {
    OpenSLObjects objects;
    objects.player = m_slPlayer;
    objects.outputMix = m_slOutputMix;
    objects.engine = m_slEngineObject;
    m_slPlayer = m_slOutputMix = m_slEngineObject = nullptr;
    m_slEngine = nullptr;
    m_slPlay = nullptr;
    m_slQueue = nullptr;
    return objects;
}

void DriverAndroid::DestroyOSLObjects(const OpenSLObjects& objects) {
    if (objects.player) (*objects.player)->Destroy(objects.player);
    if (objects.outputMix) (*objects.outputMix)->Destroy(objects.outputMix);
    if (objects.engine) (*objects.engine)->Destroy(objects.engine);
}

}  // namespace zun
