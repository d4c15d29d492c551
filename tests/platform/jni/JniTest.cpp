/*
 * Exercises the JNI layer with a JVM running inside the test process: looking up static methods,
 * an AudioTrack whose bytes end up in a WAV file, and the guard around native entry points. The
 * JVM tests get their environment from startJvm, which uses one shared JVM, so a property or
 * pending exception left behind would carry over into later tests. Java exceptions do not surface
 * as C++ ones, so the tests ask for them after calling into Java. The guard's test needs no JVM.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/jni/JniEntry.h"
#include "platform/jni/JniHelper.h"
#include "platform/jni/JvmLauncher.h"
#include "tests/support/Files.h"
#include "tests/support/JavaStaticCalls.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Null means there is no JVM to test with. A JNIEnv is valid only on the thread that obtained it.
JNIEnv* startJvm() {
    JavaVM* vm = JvmLauncher::shared();
    if (!vm) return nullptr;
    return JniHelper::getEnv();
}

}  // namespace

TEST(JniTest, StaticMethodsAreFoundAndCalledAndWrongSignaturesReported) {
    JNIEnv* env = startJvm();
    ASSERT_NE(env, nullptr);
    JniMethodInfo info;
    // A successful lookup leaves a local class reference in info. It has to be deleted before info
    // is reused, or the reference would stay until the thread detaches.
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "android/media/AudioTrack", "getMinBufferSize", "(III)I"));
    jint size = info.env->CallStaticIntMethod(info.classID, info.methodID, 44100, 12, 2);
    ASSERT_FALSE(JniHelper::checkAndClearException(info.env, "getMinBufferSize"));
    info.env->DeleteLocalRef(info.classID);
    EXPECT_EQ(size, 882 * 4);

    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "android/media/AudioTrack", "getNativeOutputSampleRate", "(I)I"));
    EXPECT_EQ(info.env->CallStaticIntMethod(info.classID, info.methodID, 3), 44100);
    ASSERT_FALSE(JniHelper::checkAndClearException(info.env, "getNativeOutputSampleRate"));
    info.env->DeleteLocalRef(info.classID);

    // The method exists as (III)I, so this lookup fails on the signature alone.
    JniMethodInfo wrong;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(wrong, "android/media/AudioTrack", "getMinBufferSize", "(II)I"));
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(wrong, "no/such/Class", "f", "()V"));
    // A failed lookup raises a Java error. It has to be cleared inside the helper, because most
    // JNI functions must not be called while an exception is pending.
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST(JniTest, AudioTrackStoresWrittenPcmAsWav) {
    testsupport::TempDir dir;
    std::string wav = dir.file("out.wav");
    JNIEnv* env = startJvm();
    ASSERT_NE(env, nullptr);

    jclass cls = env->FindClass("android/media/AudioTrack");
    ASSERT_NE(cls, nullptr);
    jmethodID ctor = env->GetMethodID(cls, "<init>", "(IIIIII)V");
    jmethodID play = env->GetMethodID(cls, "play", "()V");
    jmethodID write = env->GetMethodID(cls, "write", "([BII)I");
    jmethodID state = env->GetMethodID(cls, "getPlayState", "()I");
    jmethodID release = env->GetMethodID(cls, "release", "()V");
    ASSERT_TRUE(ctor && play && write && state && release);
    // The JVM may be running already: the track reads the property when it is made.
    ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.wav", wav));
    jobject track = env->NewObject(cls, ctor, 3, 22050, 4, 2, 4096, 1);
    // Cleared right after construction and ahead of the assertions that may leave the test, so no
    // later track in this JVM writes to the same file.
    EXPECT_TRUE(testsupport::clearJavaProperty("gamecore.audiotrack.wav"));
    ASSERT_FALSE(env->ExceptionCheck());
    ASSERT_NE(track, nullptr);
    env->CallVoidMethod(track, play);
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(env->CallIntMethod(track, state), 3);
    ASSERT_FALSE(env->ExceptionCheck());

    jbyteArray pcm = env->NewByteArray(8);
    const jbyte samples[] = {1, 0, 2, 0, 3, 0, 4, 0};
    env->SetByteArrayRegion(pcm, 0, 8, samples);
    // Offset 2 and length 6 are in bytes: the first sample, 1, is skipped, and 2, 3 and 4 are
    // written, which gives 020003000400 in the file.
    EXPECT_EQ(env->CallIntMethod(track, write, pcm, 2, 6), 6);
    ASSERT_FALSE(env->ExceptionCheck());
    env->CallVoidMethod(track, release);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(pcm);
    env->DeleteLocalRef(track);
    env->DeleteLocalRef(cls);

    // The file is a mono 16-bit 22050 Hz WAV with the three samples written.
    std::string info = testsupport::commandOutput(
        "python3 -c \"import wave,sys; w=wave.open('" + wav +
        "'); print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.readframes(10).hex())\"");
    EXPECT_EQ(info, "1 2 22050 020003000400\n");
}

// A C++ exception must not unwind into Java frames, so jniEntry turns it into a log line and a
// plain return.
TEST(JniEntryTest, ExceptionsStopAtTheEntryWithOneLogLine) {
    std::vector<std::string> lines;
    int listener = engine::addLogListener([&](const std::string& line) { lines.push_back(line); });
    // The second argument is the result if the body throws, so 7 comes back here. The
    // nativeKeyDown call below returns its body's 3, not the fallback 0, and logs nothing.
    EXPECT_EQ(engine::jniEntry("nativeRender", 7, []() -> int { throw std::runtime_error("out of luck"); }), 7);
    bool ran = false;
    // A body without a result needs no fallback. The int it throws carries no message, so the log
    // line can only say "unknown exception".
    engine::jniEntry("nativeInit", [&] {
        ran = true;
        throw 42;
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(engine::jniEntry("nativeKeyDown", 0, [] { return 3; }), 3);
    engine::removeLogListener(listener);
    EXPECT_EQ(lines, (std::vector<std::string>{"JNI entry nativeRender: exception: out of luck",
                                               "JNI entry nativeInit: unknown exception"}));
}
