/*
 * Drives one Java AudioTrack through JNI. Open looks up the class and its method ids; until it has
 * succeeded, no track can be made. CreateTrack then makes the track and a byte array, Write copies
 * PCM into that array and hands it to Java, and the transport calls share CallVoid. The calls
 * fetch the environment of the current thread through Env and give a failure value, or do nothing,
 * when there is none. Stop and Release have to come before DestroyTrack, which only drops the
 * references.
 */
#include "zun/src/AudioTrackSinkJni.h"

#include "zun/src/DriverAndroid.h"

namespace zun {

jclass AudioTrackSinkJni::cAudioTrack = nullptr;
jmethodID AudioTrackSinkJni::mAudioTrack = nullptr;
jmethodID AudioTrackSinkJni::mPlay = nullptr;
jmethodID AudioTrackSinkJni::mPause = nullptr;
jmethodID AudioTrackSinkJni::mStop = nullptr;
jmethodID AudioTrackSinkJni::mRelease = nullptr;
jmethodID AudioTrackSinkJni::mWrite = nullptr;
jmethodID AudioTrackSinkJni::mGetPlayState = nullptr;
jmethodID AudioTrackSinkJni::mGetMinBufferSize = nullptr;
jmethodID AudioTrackSinkJni::mGetNativeOutputSampleRate = nullptr;

namespace {

constexpr jint kStreamMusic = 3;
constexpr jint kChannelOutStereo = 12;
constexpr jint kEncodingPcm16Bit = 2;
constexpr jint kModeStream = 1;
// Room for the track object and the byte array.
constexpr jint kLocalFrameCapacity = 2;

// True (and the exception cleared) when one was pending.
bool ClearException(JNIEnv* env) {
    // A Java exception does not interrupt native code; it stays pending until cleared, so it has
    // to be asked for after the call.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace

AudioTrackSinkJni::~AudioTrackSinkJni() { DestroyTrack(); }

JNIEnv* AudioTrackSinkJni::Env() {
    JavaVM* vm = DriverAndroid::s_javaVM;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    // A JNIEnv belongs to one thread, and GetEnv succeeds only on a thread attached to the VM, so
    // the pointer is fetched for each use and not stored.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) != JNI_OK) return nullptr;
    return env;
}

bool AudioTrackSinkJni::Open() {
    JNIEnv* env = Env();
    if (!env) return false;
    // The statics serve all instances, so a later Open has nothing left to look up.
    if (cAudioTrack) return true;
    jclass local = env->FindClass("android/media/AudioTrack");
    if (ClearException(env) || !local) return false;
    mAudioTrack = env->GetMethodID(local, "<init>", "(IIIIII)V");
    mPlay = env->GetMethodID(local, "play", "()V");
    mPause = env->GetMethodID(local, "pause", "()V");
    mStop = env->GetMethodID(local, "stop", "()V");
    mRelease = env->GetMethodID(local, "release", "()V");
    mWrite = env->GetMethodID(local, "write", "([BII)I");
    mGetPlayState = env->GetMethodID(local, "getPlayState", "()I");
    mGetMinBufferSize = env->GetStaticMethodID(local, "getMinBufferSize", "(III)I");
    mGetNativeOutputSampleRate = env->GetStaticMethodID(local, "getNativeOutputSampleRate", "(I)I");
    bool found = !ClearException(env) && mAudioTrack && mPlay && mPause && mStop && mRelease && mWrite &&
                 mGetPlayState && mGetMinBufferSize && mGetNativeOutputSampleRate;
    // A local reference cannot be kept for later calls or other threads, so the class is held by a
    // global one, which also keeps the method ids valid. It is set only when all ids were found,
    // so a non-null cAudioTrack vouches for them too.
    if (found) cAudioTrack = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return found && cAudioTrack;
}

int AudioTrackSinkJni::GetNativeOutputSampleRate() {
    JNIEnv* env = Env();
    if (!env || !cAudioTrack) return 0;
    jint rate = env->CallStaticIntMethod(cAudioTrack, mGetNativeOutputSampleRate, kStreamMusic);
    if (ClearException(env)) return 0;
    return rate;
}

int AudioTrackSinkJni::GetMinBufferSize(int rate) {
    JNIEnv* env = Env();
    if (!env || !cAudioTrack) return -1;
    jint bytes = env->CallStaticIntMethod(cAudioTrack, mGetMinBufferSize, rate, kChannelOutStereo, kEncodingPcm16Bit);
    if (ClearException(env)) return -1;
    return bytes;
}

bool AudioTrackSinkJni::AttachWriter() {
    JavaVM* vm = DriverAndroid::s_javaVM;
    if (!vm || !cAudioTrack) return false;
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) return false;
    m_attached = true;
    // A thread attached from native code has no return to Java that would free its local
    // references; this frame holds them until DetachWriter pops it.
    m_framePushed = env->PushLocalFrame(kLocalFrameCapacity) == JNI_OK;
    // A failed push can leave an exception pending; the writer goes on without the frame.
    ClearException(env);
    return true;
}

void AudioTrackSinkJni::DetachWriter() {
    if (!m_attached) return;
    if (JNIEnv* env = Env()) {
        // The frame has to go before the detach, after which the thread has no environment.
        if (m_framePushed) env->PopLocalFrame(nullptr);
    }
    m_framePushed = false;
    m_attached = false;
    DriverAndroid::s_javaVM->DetachCurrentThread();
}

bool AudioTrackSinkJni::CreateTrack(int rate, int bufferBytes) {
    JNIEnv* env = Env();
    if (!env || !cAudioTrack || bufferBytes <= 0) return false;
    jobject track = env->NewObject(cAudioTrack, mAudioTrack, kStreamMusic, rate, kChannelOutStereo, kEncodingPcm16Bit,
                                   bufferBytes, kModeStream);
    if (ClearException(env) || !track) return false;
    // Play and Pause may come from another thread than the one that made the track, which only a
    // global reference allows.
    m_track = env->NewGlobalRef(track);
    env->DeleteLocalRef(track);
    jbyteArray array = env->NewByteArray(bufferBytes);
    // A failure here does not return at once, because the track already exists and has to be
    // released below.
    if (!ClearException(env) && array) {
        m_array = static_cast<jbyteArray>(env->NewGlobalRef(array));
        env->DeleteLocalRef(array);
    }
    if (!m_track || !m_array) {
        // A track without its array is given back at once.
        if (m_track) CallVoid(mRelease);
        DestroyTrack();
        return false;
    }
    m_arrayBytes = bufferBytes;
    return true;
}

// Calling it again, or without a track, changes nothing.
void AudioTrackSinkJni::DestroyTrack() {
    JNIEnv* env = Env();
    if (env && m_track) env->DeleteGlobalRef(m_track);
    if (env && m_array) env->DeleteGlobalRef(m_array);
    m_track = nullptr;
    m_array = nullptr;
    m_arrayBytes = 0;
}

int AudioTrackSinkJni::Write(const int16_t* frames, int bytes) {
    JNIEnv* env = Env();
    // The array has the fixed size given to CreateTrack, so a longer write is refused whole, not
    // split.
    if (!env || !m_track || !m_array || bytes <= 0 || bytes > m_arrayBytes) return -1;
    env->SetByteArrayRegion(m_array, 0, bytes, reinterpret_cast<const jbyte*>(frames));
    if (ClearException(env)) return -1;
    // Java's own result is passed on: the bytes taken, which may be fewer than asked, or a
    // negative error code.
    jint written = env->CallIntMethod(m_track, mWrite, m_array, 0, bytes);
    if (ClearException(env)) return -1;
    return written;
}

// Does nothing without a track and drops any exception, so callers cannot tell whether the call
// took effect.
void AudioTrackSinkJni::CallVoid(jmethodID method) {
    JNIEnv* env = Env();
    if (!env || !m_track) return;
    env->CallVoidMethod(m_track, method);
    ClearException(env);
}

void AudioTrackSinkJni::Play() { CallVoid(mPlay); }

void AudioTrackSinkJni::Pause() { CallVoid(mPause); }

void AudioTrackSinkJni::Stop() { CallVoid(mStop); }

void AudioTrackSinkJni::Release() { CallVoid(mRelease); }

int AudioTrackSinkJni::GetPlayState() {
    JNIEnv* env = Env();
    // 0 is none of AudioTrack's play states, which start at 1 for stopped.
    if (!env || !m_track) return 0;
    jint state = env->CallIntMethod(m_track, mGetPlayState);
    if (ClearException(env)) return 0;
    return state;
}

}  // namespace zun
