#pragma once
// The audio track through JNI: the Java class "android/media/AudioTrack", looked up once
// per process on the initialising thread and kept in statics. The writer thread attaches
// itself to the VM; the PCM goes from a native buffer into one reused Java byte array by
// copy, so no Java array is ever pinned. Every Java exception is checked and cleared.

#include <jni.h>

#include "zun/src/AudioTrackSink.h"

namespace zun {

class AudioTrackSinkJni : public AudioTrackSink {
public:
    AudioTrackSinkJni() = default;
    ~AudioTrackSinkJni() override;

    bool Open() override;
    int GetNativeOutputSampleRate() override;
    int GetMinBufferSize(int rate) override;

    bool AttachWriter() override;
    void DetachWriter() override;
    bool CreateTrack(int rate, int bufferBytes) override;
    void DestroyTrack() override;
    int Write(const int16_t* frames, int bytes) override;

    void Play() override;
    void Pause() override;
    void Stop() override;
    void Release() override;
    int GetPlayState() override;

    static jclass cAudioTrack;
    static jmethodID mAudioTrack, mPlay, mPause, mStop, mRelease, mWrite, mGetPlayState;
    static jmethodID mGetMinBufferSize, mGetNativeOutputSampleRate;

private:
    // The calling thread's environment, or null.
    static JNIEnv* Env();
    void CallVoid(jmethodID method);

    jobject m_track = nullptr;      // global reference
    jbyteArray m_array = nullptr;   // global reference
    int m_arrayBytes = 0;
    bool m_attached = false;
    bool m_framePushed = false;
};

}  // namespace zun
