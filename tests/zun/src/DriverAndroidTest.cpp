// The Android output driver against a recording audio track and a stepping clock: what
// initialisation decides, the writer's periods at several native rates with what they
// carry, its pacing, suspend and resume, shutdown, and a track that cannot be made.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/zun/src/RecordingSink.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DriverAndroid.h"
#include "zun/src/MiniBusManager.h"
#include "zun/src/TrackParams.h"

namespace {

using zun::DriverAndroid;
using zuntest::RecordingSink;

constexpr int kRamp = 132;

// Virtual time that moves only when the writer sleeps (and when a test says so); each
// sleep is noted in the sink's event list and yields for a moment of real time.
class StepClock : public zun::ZunClock {
public:
    // The sink is held by reference and reported to on each sleep, which the driver's writer
    // makes. A test therefore declares the sink first, then the clock, then the driver, so that
    // they go in the reverse order.
    explicit StepClock(RecordingSink& sink) : m_sink(sink) {}

    double Now() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void SleepMs(int ms) override { SleepUs(static_cast<unsigned>(ms) * 1000); }
    void SleepUs(unsigned us) override {
        {
            // This inner scope lets the mutex go before the sink is called and before the real
            // pause, so a test calling Now() or Advance() meanwhile does not wait for either.
            std::lock_guard<std::mutex> lock(m_mutex);
            // Microseconds become seconds: a sleep of 20000 moves the clock on by 0.02.
            m_now += us / 1e6;
            // The count is raised before the comparison, so the first sleep is number 1, and the
            // equality lets the jump happen once only.
            if (++m_sleeps == m_jumpAtSleep) m_now += m_jump;
        }
        m_sink.NoteSleep(us);
        // Virtual sleeps cost no real time. Without this short pause the writer would race on and
        // record far more periods than a test waits for.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    void Advance(double seconds) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += seconds;
    }
    // The n-th sleep also moves the clock on by seconds (the writer falls behind).
    void JumpAtSleep(int n, double seconds) {
        // Call this before the n-th sleep has happened, which in practice means before the driver
        // is constructed: a count already past n never matches.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jumpAtSleep = n;
        m_jump = seconds;
    }

private:
    RecordingSink& m_sink;
    std::mutex m_mutex;
    double m_now = 1000.0;
    int m_sleeps = 0;
    // The count starts at 1, so -1 means no jump.
    int m_jumpAtSleep = -1;
    double m_jump = 0.0;
};


using zuntest::WaitUntil;

// The characters of the event list as writes and sleeps only.
std::string WritesAndSleeps(const std::string& events) {
    // The order is kept and other events drop out, so "WW" in the result means two writes with no
    // sleep between them, even if some other event stood there.
    std::string out;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == 'W' || events[i] == 'S') out += events[i];
    }
    return out;
}

class DriverAndroidTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The API level and the bus manager belong to the whole process, not to one driver. Both
        // are put back here so that the next test starts from the same state; the drivers, being
        // locals of the test body, are gone by now.
        ZunSetAndroidAPILevel(3);
        zun::MiniBusManager::ReleaseInstance();
    }
};

TEST_F(DriverAndroidTest, InitialisationThatCannotReachATrackLeavesTheDriverSilent) {
    struct Case {
        const char* what;
        RecordingSink::Setup setup;
    };
    RecordingSink::Setup noClass, noRate, bufferError, bufferTooSmall;
    noClass.opens = false;
    noRate.nativeRate = 0;
    bufferError.minBufferBytes = -2;
    // A stereo 16-bit frame takes 4 bytes, so 2 bytes make 0 whole frames.
    bufferTooSmall.minBufferBytes = 2;
    const Case cases[] = {
        {"no track class", noClass},
        {"native rate 0", noRate},
        {"getMinBufferSize error", bufferError},
        {"minimum buffer below one frame", bufferTooSmall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink(c.setup);
        StepClock clock(sink);
        // Capturing starts before construction and ends after the driver is destroyed, so the
        // empty log covers initialisation and destruction as well as the calls between.
        testing::internal::CaptureStdout();
        {
            DriverAndroid driver(&sink, &clock);
            EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_NONE);
            // The same parameters do yield a voice from a working driver in the shutdown test, so
            // the null here comes from the missing output and not from the track.
            zun::TrackParams track = zuntest::PcmTrack(2, 44100);
            EXPECT_EQ(driver.CreateDriverSource(&track, nullptr, 0), nullptr);
            driver.Suspend();
            driver.Resume();
            driver.Update(0.05f);
        }
        std::string log = testing::internal::GetCapturedStdout();
        RecordingSink::Counts counts = sink.GetCounts();
        EXPECT_EQ(counts.attaches, 0);
        EXPECT_EQ(counts.pauses + counts.plays + counts.writes, 0);
        EXPECT_EQ(log, "");
    }
}

TEST_F(DriverAndroidTest, WriterDeliversTheMixAtEachNativeRate) {
    testsupport::TempDir dir;
    std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(zuntest::Run("sox -n -r 44100 -c 2 -b 16 " + zuntest::Quote(tone) + " synth 0.5 sine 1000 vol 0.5"));
    std::vector<int16_t> input = zuntest::SoxDecode(tone);
    ASSERT_FALSE(input.empty());

    struct Case {
        int rate;
        int step;
        int periodFrames;
        int minimumFrames;
    };
    // Periods of (int)(rate x 0.02322), lowered to the track's minimum buffer (20 ms here).
    const Case cases[] = {{44100, 16384, 882, 882}, {48000, 15053, 960, 960}, {22050, 32768, 441, 441}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        RecordingSink::Setup setup;
        setup.nativeRate = c.rate;
        RecordingSink sink(setup);
        StepClock clock(sink);
        DriverAndroid driver(&sink, &clock);
        ASSERT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_AUDIO_TRACK);
        EXPECT_EQ(driver.GetResampleStep(), c.step);
        EXPECT_EQ(driver.GetPeriodFrames(), c.periodFrames);
        EXPECT_EQ(driver.GetMinimumBufferFrames(), c.minimumFrames);
        // Room for the first period's mix behind the history: 8 + 884 frames at 22050.
        EXPECT_EQ(driver.GetResampleBufferFrames(), ((c.step * c.minimumFrames) >> 14) + 10);
        ASSERT_TRUE(zuntest::PlayToEnd(driver, input));
        // The writer has finished once this returns, so the counts and samples read below no
        // longer change.
        driver.Shutdown();

        RecordingSink::Counts counts = sink.GetCounts();
        EXPECT_EQ(counts.createdRate, c.rate);
        EXPECT_EQ(counts.createdBytes, c.minimumFrames * 4);
        EXPECT_EQ(counts.lastWriteBytes, c.periodFrames * 4);
        // The writer also delivers silent periods around the sound. Trimming them lets the
        // recording and the input be compared from their first audible frame.
        std::vector<int16_t> heard = zuntest::TrimSilence(sink.Samples(), 2);
        if (c.rate == 44100) {
            // Straight from the mixer: the voice's samples, but for the final fade.
            std::vector<int16_t> expected = zuntest::TrimSilence(input, 2);
            // Samples are interleaved stereo, so the 132 frames of the fade are 264 samples at the
            // end of the vector.
            size_t exact = expected.size() - kRamp * 2;
            // This must stay ahead of std::equal, which takes no end for its second range and
            // would read past a shorter recording.
            ASSERT_GE(heard.size(), exact);
            EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + static_cast<long>(exact), heard.begin()));
        }
        // The tone was made at half of full scale, 0.5 x 32768 = 16384, and the resampler may
        // change that by 2 percent, about 328.
        EXPECT_NEAR(zuntest::Goertzel(heard, 2, 0, c.rate, 1000.0), 16384.0, 16384.0 * 0.02);
        if (c.rate != 44100) {
            // Written at the native rate without resampling, the tone would move here.
            double wrong = 1000.0 * 44100.0 / c.rate;
            EXPECT_LT(zuntest::Goertzel(heard, 2, 0, c.rate, wrong), 16384.0 * 0.05);
        }
    }
}

TEST_F(DriverAndroidTest, WriterSleepsAPeriodPerWriteAndCatchesUpWhenBehind) {
    RecordingSink sink;
    StepClock clock(sink);
    // After the fifth sleep the writer finds itself 1.01 s behind the clock.
    clock.JumpAtSleep(5, 1.01);
    DriverAndroid driver(&sink, &clock);
    // The expected sequence holds 5 + 49 + 5 = 59 writes, so waiting for 70 makes sure the
    // recording is long enough.
    ASSERT_TRUE(sink.WaitForWrites(70));
    driver.Shutdown();

    std::string sequence = WritesAndSleeps(sink.Events());
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += "WS";
    // Behind by more than the 20 ms minimum buffer: no sleep until within it again.
    expected += std::string(49, 'W');
    for (int i = 0; i < 5; ++i) expected += "WS";
    ASSERT_GE(sequence.size(), expected.size());
    EXPECT_EQ(sequence.substr(0, expected.size()), expected);
    // Catching up drops sleeps but never shortens one: each lasts a full period, 882 / 44100 s =
    // 20000 us. The jump does not show here, since the sink is told only the length asked for.
    for (unsigned us : sink.Sleeps()) ASSERT_EQ(us, 20000u);
}

TEST_F(DriverAndroidTest, ShortWritesAreCompletedAndFailedWritesKeepThePacing) {
    testsupport::TempDir dir;
    std::string signal = dir.file("signal.wav");
    ASSERT_TRUE(zuntest::MakeSignal(signal, 2, 44100, 0.2));
    std::vector<int16_t> input = zuntest::SoxDecode(signal);
    ASSERT_FALSE(input.empty());

    // A track taking 1000 bytes at a time gets each 3528-byte period in four writes.
    RecordingSink::Setup shortWrites;
    // 882 frames x 4 bytes = 3528, which goes out as 1000 + 1000 + 1000 + 528. The pacing sleep
    // comes after the last part and not after each call.
    shortWrites.writeLimit = 1000;
    RecordingSink sink(shortWrites);
    StepClock clock(sink);
    {
        DriverAndroid driver(&sink, &clock);
        ASSERT_TRUE(zuntest::PlayToEnd(driver, input));
    }
    std::string sequence = WritesAndSleeps(sink.Events());
    EXPECT_EQ(sequence.substr(0, 15), "WWWWSWWWWSWWWWS");
    std::vector<int16_t> heard = zuntest::TrimSilence(sink.Samples(), 2);
    std::vector<int16_t> expected = zuntest::TrimSilence(input, 2);
    size_t exact = expected.size() - kRamp * 2;
    ASSERT_GE(heard.size(), exact);
    // Matching samples show that the rest of a short write is sent on from where the track
    // stopped, with nothing lost or sent twice.
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + static_cast<long>(exact), heard.begin()));

    // A track whose writes fail: one write per period, and the writer still sleeps.
    RecordingSink::Setup failing;
    failing.writeFails = true;
    RecordingSink broken(failing);
    StepClock brokenClock(broken);
    {
        DriverAndroid driver(&broken, &brokenClock);
        ASSERT_TRUE(broken.WaitForWrites(10));
    }
    // A failed period is given up and not tried again. The sleep still follows, without which a
    // broken track would turn the writer into a busy loop.
    EXPECT_EQ(WritesAndSleeps(broken.Events()).substr(0, 20), "WSWSWSWSWSWSWSWSWSWS");
}

TEST_F(DriverAndroidTest, SuspendStopsTheWritesAndResumeRestartsThePacingClock) {
    RecordingSink sink;
    StepClock clock(sink);
    DriverAndroid driver(&sink, &clock);
    ASSERT_TRUE(sink.WaitForWrites(10));

    driver.Suspend();
    // A period may be under way when Suspend returns. The count is therefore taken now and again
    // after 30 ms: the first step may add one write, the second must add none.
    int atSuspend = sink.GetCounts().writes;
    EXPECT_EQ(sink.GetCounts().pauses, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int later = sink.GetCounts().writes;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(sink.GetCounts().writes, later) << "the writer waits while suspended";
    EXPECT_LE(later - atSuspend, 1) << "at most the period already under way";

    // A long suspension must not make the writer think it has fallen behind.
    clock.Advance(10.0);
    // Taken before Resume, so that the first event past the mark is the play call that Resume
    // makes.
    size_t mark = sink.Events().size();
    driver.Resume();
    // One play from the start of the output and one from Resume.
    EXPECT_EQ(sink.GetCounts().plays, 2);
    ASSERT_TRUE(sink.WaitForWrites(later + 20));
    driver.Shutdown();

    std::string after = sink.Events().substr(mark);
    EXPECT_EQ(after[0], 'P');
    std::string sequence = WritesAndSleeps(after);
    EXPECT_EQ(sequence.find("WW"), std::string::npos) << sequence;
    // Twenty more writes, each with its sleep, make 40 characters.
    EXPECT_GE(sequence.size(), 40u);
}

// The writer is waiting when Shutdown arrives, and must still be ended before Shutdown returns:
// the counts are read straight afterwards, with no polling. Each step that set the track up has to
// be matched by exactly one that takes it down.
TEST_F(DriverAndroidTest, ShutdownStopsAndReleasesTheTrackEvenWhileSuspended) {
    RecordingSink sink;
    StepClock clock(sink);
    DriverAndroid driver(&sink, &clock);
    ASSERT_TRUE(sink.WaitForWrites(3));
    zun::TrackParams track = zuntest::PcmTrack(2, 44100);
    zun::DriverSourceInterface* voice = driver.CreateDriverSource(&track, nullptr, 0);
    ASSERT_NE(voice, nullptr);
    driver.DestroyDriverSource(voice);
    // Destroying a null voice has to be accepted.
    driver.DestroyDriverSource(nullptr);

    driver.Suspend();
    driver.Shutdown();
    RecordingSink::Counts counts = sink.GetCounts();
    EXPECT_EQ(counts.attaches, 1);
    EXPECT_EQ(counts.creates, 1);
    EXPECT_EQ(counts.stops, 1);
    EXPECT_EQ(counts.releases, 1);
    EXPECT_EQ(counts.destroys, 1);
    EXPECT_EQ(counts.detaches, 1);
    EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_NONE);
    EXPECT_FALSE(driver.IsOutputActive());
    // These parameters gave a voice before the shutdown, so it is the closed output that refuses
    // them now.
    EXPECT_EQ(driver.CreateDriverSource(&track, nullptr, 0), nullptr);

    // A second Shutdown must not release the track again, and a Resume that comes too late must
    // not play it: plays stays at the 1 from the start.
    driver.Shutdown();
    driver.Resume();
    counts = sink.GetCounts();
    EXPECT_EQ(counts.releases, 1);
    EXPECT_EQ(counts.plays, 1);
}

TEST_F(DriverAndroidTest, TrackThatCannotBeMadeEndsTheWriterAndRefusesVoices) {
    RecordingSink::Setup setup;
    setup.createsTrack = false;
    RecordingSink sink(setup);
    StepClock clock(sink);
    DriverAndroid driver(&sink, &clock);
    // The failure appears only after the constructor has returned, so the test polls for it
    // instead of checking once. The detach is polled for separately, as it may come later than the
    // change of path.
    ASSERT_TRUE(WaitUntil([&] { return driver.GetOutputPath() == DriverAndroid::PATH_NONE; }));
    ASSERT_TRUE(WaitUntil([&] { return sink.GetCounts().detaches == 1; }));
    zun::TrackParams track = zuntest::PcmTrack(2, 44100);
    EXPECT_EQ(driver.CreateDriverSource(&track, nullptr, 0), nullptr);
    driver.Shutdown();
    RecordingSink::Counts counts = sink.GetCounts();
    // The writer did attach, and the detach awaited above balances that. With no track made, there
    // is nothing to play, stop or release.
    EXPECT_EQ(counts.attaches, 1);
    EXPECT_EQ(counts.plays + counts.writes + counts.stops + counts.releases, 0);
}

TEST(DriverAndroidSettings, DataThresholdIsClampedAndAPILevelStored) {
    struct Case {
        double ratio;
        double stored;
    };
    // The value is kept in a static member, and the last case leaves 1.0 in it. A case added after
    // that one would change what later tests start from.
    for (const Case& c : {Case{2.0, 1.0}, Case{-1.0, 0.0}, Case{0.25, 0.25}, Case{1.0, 1.0}}) {
        ZunSetDataThreshold(c.ratio);
        EXPECT_DOUBLE_EQ(DriverAndroid::m_dataThresholdRatio, c.stored) << c.ratio;
    }
    ZunSetAndroidAPILevel(12);
    EXPECT_EQ(DriverAndroid::s_androidAPILevel, 12);
    // This test does not use the fixture, so it has to put the API level back itself.
    ZunSetAndroidAPILevel(3);
}

}  // namespace
