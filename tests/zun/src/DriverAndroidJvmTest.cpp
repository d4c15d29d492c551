// The Android output driver over the real JVM (run with -Xcheck:jni) and the Java audio
// track stand-in, which stores what it is given as a WAV file: what is heard at the
// native rates 44100 and 48000, suspend and resume, shutdown, and the start-up failures.
// No JNI warning may appear in the process's output.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/jni/JniHelper.h"
#include "platform/jni/JvmLauncher.h"
#include "tests/support/Files.h"
#include "tests/support/JavaStaticCalls.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DriverAndroid.h"
#include "zun/src/MiniBusManager.h"

namespace {

using zun::DriverAndroid;

// DriverAndroid runs here inside a real JVM against a Java AudioTrack whose counters and WAV file
// show what the driver did. Java properties choose the native rate, the capture file and a failing
// constructor, and are set before the driver they are meant for is made. The counters belong to
// the process, so tests compare them with values read beforehand. The fixture hands over the VM,
// searches the console for warnings and clears the properties. The constant is the length in
// frames of the closing fade, which the exact comparison leaves out.
constexpr int kRamp = 132;

int TrackCount(const char* method) { return testsupport::javaStaticInt("android/media/AudioTrack", method); }

using zuntest::WaitUntil;

using zuntest::SoxStat;

class DriverAndroidJvmTest : public ::testing::Test {
protected:
    void SetUp() override {
        JavaVM* vm = engine::JvmLauncher::shared();
        // A fatal failure here skips the test body but not TearDown, which is why env starts as
        // null and is tested there.
        ASSERT_NE(vm, nullptr);
        env = engine::JniHelper::getEnv();
        ZunSetJavaVM(vm);
        // Both streams are captured, so a JNI warning is found whichever one it goes to.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }

    void TearDown() override {
        // Fetching the text also ends the capture, so what is printed below reaches the real
        // stderr.
        std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
        // The failures reported while capturing are in the output.
        if (HasFailure()) std::fprintf(stderr, "%s", output.c_str());
        // A Java exception left pending would disturb the JNI calls that follow, including those
        // of later tests.
        EXPECT_FALSE(env && env->ExceptionCheck());
        zun::MiniBusManager::ReleaseInstance();
        for (const char* name : {"gamecore.audiotrack.wav", "gamecore.audiotrack.rate",
                                 "gamecore.audiotrack.failConstructor"})
            EXPECT_TRUE(testsupport::clearJavaProperty(name)) << name;
    }

    // Plays samples through a new driver at the native rate and returns the WAV the track
    // stored.
    std::string Play(const std::vector<int16_t>& samples, int nativeRate) {
        std::string wav = dir.file("cap.wav");
        EXPECT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.wav", wav));
        EXPECT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.rate", std::to_string(nativeRate)));
        DriverAndroid driver;
        EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_AUDIO_TRACK);
        EXPECT_TRUE(zuntest::PlayToEnd(driver, samples));
        return wav;  // the driver's end stops and releases the track, which completes the file
    }

    JNIEnv* env = nullptr;
    testsupport::TempDir dir;
};

// The sample rate in a stored WAV header.
int WavRate(const std::string& path) {
    std::vector<uint8_t> bytes = testsupport::readFile(path);
    // 44 bytes is the size of the plain PCM header that these tests also skip when they read the
    // samples.
    if (bytes.size() < 44) return -1;
    // The rate is little-endian at offset 24: 44100 is stored as 44 AC 00 00 in hex, and 68 + 172
    // * 256 gives it back.
    return bytes[24] | bytes[25] << 8 | bytes[26] << 16 | bytes[27] << 24;
}

TEST_F(DriverAndroidJvmTest, At44100TheTrackGetsTheMixedPcmBitExact) {
    std::string source = dir.file("signal.wav");
    // The source has the track's own rate, so no resampling stands in the way of an exact
    // comparison.
    ASSERT_TRUE(zuntest::MakeSignal(source, 2, 44100, 0.5));
    std::vector<int16_t> input = zuntest::SoxDecode(source);
    ASSERT_FALSE(input.empty());

    std::string wav = Play(input, 44100);
    EXPECT_EQ(WavRate(wav), 44100);
    // The driver may write silence before and after the sound. Trimming both sides makes index 0
    // the first audible frame in each.
    std::vector<int16_t> heard = zuntest::TrimSilence(zuntest::ReadS16(wav, 44), 2);
    std::vector<int16_t> expected = zuntest::TrimSilence(input, 2);
    // All but the fade at the very end of the data.
    size_t exact = expected.size() - kRamp * 2;
    // Half a second is 44100 samples in two channels; less 132 frames of 2 samples, at most 43836
    // are compared. Too short a capture must stop here, before the loop indexes past its end.
    ASSERT_GE(heard.size(), exact);
    size_t mismatches = 0;
    // Counting gives one failure with a total instead of one for each differing sample.
    for (size_t i = 0; i < exact; ++i) mismatches += heard[i] != expected[i];
    EXPECT_EQ(mismatches, 0u);
}

TEST_F(DriverAndroidJvmTest, At48000AOneKilohertzToneIsHeardAtOneKilohertz) {
    std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(zuntest::Run("sox -n -r 44100 -c 2 -b 16 " + zuntest::Quote(tone) + " synth 0.5 sine 1000 vol 0.5"));
    std::vector<int16_t> input = zuntest::SoxDecode(tone);
    ASSERT_FALSE(input.empty());

    std::string wav = Play(input, 48000);
    EXPECT_EQ(WavRate(wav), 48000);
    std::vector<int16_t> heard = zuntest::TrimSilence(zuntest::ReadS16(wav, 44), 2);
    // Half a second at 48000 is 24000 frames; 20000 leaves room for what trimming takes and still
    // shows that most of the tone arrived.
    ASSERT_GT(heard.size(), 2u * 20000);
    double amplitude = zuntest::Goertzel(heard, 2, 0, 48000, 1000.0);
    // A sine at volume 0.5 peaks at half of 32768, which is 16384; resampling and the closing fade
    // may cost 2 percent.
    EXPECT_NEAR(amplitude, 16384.0, 16384.0 * 0.02);
    // Played at 48000 without resampling, the tone would be at 1088 Hz.
    EXPECT_LT(zuntest::Goertzel(heard, 2, 0, 48000, 1000.0 * 48000 / 44100), 16384.0 * 0.05);

    // sox reads the same level and pitch from the heard part.
    std::string trimmed = dir.file("heard.wav");
    // The heard part gets a header of its own (PCM, 2 channels, 4 bytes a frame, 16 bits), so the
    // silence around it cannot lower the RMS that sox measures.
    testsupport::writeFile(trimmed, zuntest::WavWriter()
                                        .Fmt(1, 2, 48000, 4, 16)
                                        .Data(zuntest::ToBytes(heard))
                                        .Bytes());
    // The RMS of a sine is its peak divided by the square root of two: 0.5 gives about 0.354.
    EXPECT_NEAR(SoxStat(trimmed, "RMS     amplitude"), amplitude / 32768.0 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(SoxStat(trimmed, "Rough   frequency"), 1000.0, 10.0);
}

TEST_F(DriverAndroidJvmTest, ThroughTheEngineAOneKilohertzToneIsCapturedBitExact) {
    std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(zuntest::Run("sox -n -r 44100 -c 2 -b 16 " + zuntest::Quote(tone) + " synth 0.5 sine 1000 vol 0.5"));
    std::string capture = dir.file("cap.wav");
    ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.wav", capture));
    ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.rate", "44100"));
    int made = TrackCount("getTracksMade");

    ASSERT_TRUE(zuntest::PlayThroughEngine(tone));
    EXPECT_EQ(TrackCount("getTracksMade"), made + 1) << "the engine's driver took the audio-track path";

    zuntest::ExpectKilohertzToneCaptured(capture, tone, dir.file("heard.wav"));
}

TEST_F(DriverAndroidJvmTest, SuspendStopsTheWritesAndResumeRestartsThem) {
    ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.rate", "44100"));
    // The track's counters are the process's: this driver's writes are those past these.
    int writes = TrackCount("getWriteCount");
    DriverAndroid driver;
    // No voice exists, so these writes show that the driver feeds the track even when nothing
    // plays. Waiting for more than five makes sure the output is running before it is suspended.
    ASSERT_TRUE(WaitUntil([&] { return TrackCount("getWriteCount") > writes + 5; }));
    int pauses = TrackCount("getPauseCount");
    int plays = TrackCount("getPlayCount");

    driver.Suspend();
    EXPECT_EQ(TrackCount("getPauseCount"), pauses + 1);
    int atSuspend = TrackCount("getWriteCount");
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    // A write already under way at the suspend may still be counted, hence the allowance of one
    // below: 12 then 13 passes, 12 then 14 does not. Over the second pause the count must not move
    // at all.
    int later = TrackCount("getWriteCount");
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(TrackCount("getWriteCount"), later);
    EXPECT_LE(later - atSuspend, 1);

    driver.Resume();
    EXPECT_EQ(TrackCount("getPlayCount"), plays + 1);
    EXPECT_TRUE(WaitUntil([&] { return TrackCount("getWriteCount") > later + 5; }));
}

TEST_F(DriverAndroidJvmTest, ShutdownStopsAndReleasesTheTrack) {
    int made = TrackCount("getTracksMade");
    int released = TrackCount("getTracksReleased");
    int stops = TrackCount("getStopCount");
    DriverAndroid driver;
    // The track is started apart from the constructor's return, so the counts are read only once
    // the output is active.
    ASSERT_TRUE(WaitUntil([&] { return driver.IsOutputActive(); }));
    EXPECT_EQ(TrackCount("getTracksMade"), made + 1);
    driver.Shutdown();
    EXPECT_EQ(TrackCount("getTracksReleased"), released + 1);
    EXPECT_EQ(TrackCount("getStopCount"), stops + 1);
    EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_NONE);
    zun::TrackParams track = zuntest::PcmTrack(2, 44100);
    EXPECT_EQ(driver.CreateDriverSource(&track, nullptr, 0), nullptr);
}

TEST_F(DriverAndroidJvmTest, TrackConstructorExceptionIsClearedAndLeavesTheDriverSilent) {
    int made = TrackCount("getTracksMade");
    int writes = TrackCount("getWriteCount");
    ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.failConstructor", "true"));
    {
        DriverAndroid driver;
        // The failure may show only some time after the constructor returns, so the path is
        // polled.
        ASSERT_TRUE(WaitUntil([&] { return driver.GetOutputPath() == DriverAndroid::PATH_NONE; }));
        zun::TrackParams track = zuntest::PcmTrack(2, 44100);
        EXPECT_EQ(driver.CreateDriverSource(&track, nullptr, 0), nullptr);
    }
    ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.failConstructor", "false"));
    // A track whose constructor threw is not counted as made, and nothing was written.
    EXPECT_EQ(TrackCount("getTracksMade"), made);
    EXPECT_EQ(TrackCount("getWriteCount"), writes);
}

TEST_F(DriverAndroidJvmTest, UnusableNativeRatesAndAMissingVmLeaveTheDriverSilent) {
    int made = TrackCount("getTracksMade");
    // 1000 Hz makes getMinBufferSize answer an error; 0 is no rate at all.
    for (const char* rate : {"1000", "0", "-5"}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.rate", rate));
        DriverAndroid driver;
        // Checked without waiting: these rates must already be turned down when the constructor
        // returns.
        EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_NONE);
    }
    ZunSetJavaVM(nullptr);
    {
        // A usable rate, so that the missing VM is the only reason left for silence.
        ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.rate", "44100"));
        DriverAndroid driver;
        EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_NONE);
    }
    // Put back because the pointer outlives this test.
    ZunSetJavaVM(engine::JniHelper::getJavaVM());
    EXPECT_EQ(TrackCount("getTracksMade"), made);
}

}  // namespace
