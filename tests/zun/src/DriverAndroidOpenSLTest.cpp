// The Android output driver at API level 9 and above, over the OpenSL ES stand-in: a tone
// played through the engine as the game starts it is captured bit-exact, the queue is
// primed by the first callback and holds its two buffers used in turn, suspend and resume
// stop and restart the consumption, every failing step of starting leaves the driver
// silent with nothing left behind, and shutdown meets callbacks in flight safely.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/opensles/OpenSLESStandIn.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/RecordingSink.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DriverAndroid.h"
#include "zun/src/MiniBusManager.h"

namespace {

using opensles::Counters;
using opensles::Pace;
using opensles::Step;
using zun::DriverAndroid;

// Every object made is destroyed, newest first: the player, then the output mix, then
// the engine they were made from.
void ExpectAllDestroyed(const Counters& c) {
    // The counts catch a leak of one kind of object; the list below also checks the order across
    // kinds.
    EXPECT_EQ(c.enginesCreated, c.enginesDestroyed);
    EXPECT_EQ(c.mixesCreated, c.mixesDestroyed);
    EXPECT_EQ(c.playersCreated, c.playersDestroyed);
    using Kind = opensles::ObjectKind;
    // The expected list is built from what was made, so it fits a start that stopped halfway: with
    // an engine and a mix but no player it is just mix, engine.
    std::vector<Kind> newestFirst(size_t(c.playersCreated), Kind::kPlayer);
    newestFirst.insert(newestFirst.end(), size_t(c.mixesCreated), Kind::kOutputMix);
    newestFirst.insert(newestFirst.end(), size_t(c.enginesCreated), Kind::kEngine);
    EXPECT_EQ(opensles::DestroyedInOrder(), newestFirst);
}

class OpenSLPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        opensles::FailStep(Step::kNone);
        opensles::SetPace(Pace::kGated);
        opensles::ResetCounters();
        ZunSetAndroidAPILevel(9);
    }
    void TearDown() override {
        // The level, the environment variable, the failing step and the pace are all process-wide,
        // so each is set back for the tests that follow.
        ZunSetAndroidAPILevel(3);
        unsetenv("GAMECORE_OPENSLES_WAV");
        opensles::FailStep(Step::kNone);
        opensles::SetPace(Pace::kRealTime);
        zun::MiniBusManager::ReleaseInstance();
    }

    testsupport::TempDir dir;
};

TEST_F(OpenSLPathTest, ThroughTheEngineAOneKilohertzToneIsCapturedBitExact) {
    std::string tone = dir.file("tone.wav");
    ASSERT_TRUE(zuntest::Run("sox -n -r 44100 -c 2 -b 16 " + zuntest::Quote(tone) + " synth 0.5 sine 1000 vol 0.5"));
    std::string capture = dir.file("cap.wav");
    setenv("GAMECORE_OPENSLES_WAV", capture.c_str(), 1);
    // With the gate in place nothing would be consumed without a Grant, and the tone would never
    // play to its end.
    opensles::SetPace(Pace::kRealTime);

    ASSERT_TRUE(zuntest::PlayThroughEngine(tone));
    // The engine has already shut down when PlayThroughEngine returns, so its objects must all be
    // gone by now.
    Counters c = opensles::GetCounters();
    EXPECT_EQ(c.playersRealized, 1) << "the engine's driver took the OpenSL ES path";
    ExpectAllDestroyed(c);

    zuntest::ExpectKilohertzToneCaptured(capture, tone, dir.file("heard.wav"));
}

TEST_F(OpenSLPathTest, TheFirstCallbackPrimesTheQueueWhoseTwoBuffersAreUsedInTurn) {
    // Passed in place of the audio track so that its openings can be counted: none may happen on
    // this path.
    zuntest::RecordingSink audioTrack;
    DriverAndroid driver(&audioTrack);
    EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_OPENSL);
    EXPECT_TRUE(driver.IsOutputActive());
    EXPECT_EQ(audioTrack.GetCounts().opens, 0) << "the audio track is never asked";
    Counters c = opensles::GetCounters();
    EXPECT_EQ(c.enginesRealized, 1);
    EXPECT_EQ(c.mixesRealized, 1);
    EXPECT_EQ(c.playersRealized, 1);
    // No permit has been given yet, so these two buffers come from starting the driver and not
    // from playback.
    EXPECT_EQ(c.buffersEnqueued, 2) << "primed before anything played";
    EXPECT_EQ(c.callbacks, 0);

    opensles::Grant(10);
    ASSERT_TRUE(opensles::WaitForCallbacks(10));
    // The callback count alone does not say that the last one has finished its enqueue; waiting
    // for idle settles the numbers.
    ASSERT_TRUE(opensles::WaitUntilIdle());
    c = opensles::GetCounters();
    EXPECT_EQ(c.buffersPlayed, 10);
    EXPECT_EQ(c.bytesPlayed, 10 * DriverAndroid::kOpenSLBufferBytes);
    // Two from priming and one for each of the ten callbacks.
    EXPECT_EQ(c.buffersEnqueued, 12) << "each callback refills what was played";
    EXPECT_EQ(c.mostQueued, 2);
    EXPECT_EQ(c.enqueuesRefused, 0);
    std::vector<const void*> buffers = opensles::EnqueuedBuffers();
    ASSERT_EQ(buffers.size(), 12u);
    EXPECT_NE(buffers[0], buffers[1]);
    // Even positions repeat the first buffer and odd ones the second. Any other order would refill
    // a buffer still waiting in the queue.
    for (size_t i = 2; i < buffers.size(); ++i) EXPECT_EQ(buffers[i], buffers[i % 2]) << i;

    zun::TrackParams track = zuntest::PcmTrack(2, 44100);
    zun::DriverSourceInterface* voice = driver.CreateDriverSource(&track, nullptr, 0);
    EXPECT_NE(voice, nullptr) << "voices can be had while the output is active";
    driver.DestroyDriverSource(voice);

    driver.Shutdown();
    EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_NONE);
    EXPECT_FALSE(driver.IsOutputActive());
    EXPECT_EQ(driver.CreateDriverSource(&track, nullptr, 0), nullptr);
    c = opensles::GetCounters();
    EXPECT_EQ(c.playersDestroyed, 1);
    ExpectAllDestroyed(c);
}

TEST_F(OpenSLPathTest, SuspendStopsTheConsumptionAndResumeRestartsIt) {
    DriverAndroid driver;
    opensles::Grant(3);
    ASSERT_TRUE(opensles::WaitForCallbacks(3));

    int playing = opensles::GetCounters().playStateChanges;
    driver.Suspend();
    Counters atSuspend = opensles::GetCounters();
    EXPECT_EQ(atSuspend.playStateChanges, playing + 1);
    // Permits are there, but a paused player takes none.
    opensles::Grant(4);
    // Idle here means that the paused player has left all four permits unspent.
    ASSERT_TRUE(opensles::WaitUntilIdle());
    Counters paused = opensles::GetCounters();
    EXPECT_EQ(paused.buffersPlayed, atSuspend.buffersPlayed);
    EXPECT_EQ(paused.buffersEnqueued, atSuspend.buffersEnqueued) << "nothing enqueued while paused";

    driver.Resume();
    // There is no new Grant: the four permits given during the pause are spent now, which accounts
    // for the four callbacks and four enqueues.
    ASSERT_TRUE(opensles::WaitForCallbacks(atSuspend.callbacks + 4));
    ASSERT_TRUE(opensles::WaitUntilIdle());
    Counters resumed = opensles::GetCounters();
    EXPECT_EQ(resumed.buffersEnqueued, atSuspend.buffersEnqueued + 4);
    EXPECT_EQ(resumed.playStateChanges, atSuspend.playStateChanges + 1);
}

TEST_F(OpenSLPathTest, EveryFailingStepLeavesTheDriverSilentWithNothingLeftBehind) {
    // The list goes from making the engine to registering the callback, so later entries leave
    // more objects to take down.
    const Step steps[] = {Step::kCreateEngine,      Step::kRealizeEngine, Step::kEngineInterface,
                          Step::kCreateOutputMix,   Step::kRealizeOutputMix, Step::kCreatePlayer,
                          Step::kRealizePlayer,     Step::kPlayInterface, Step::kBufferQueueInterface,
                          Step::kRegisterCallback};
    for (Step step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        opensles::ResetCounters();
        opensles::FailStep(step);
        // Captured anew for each step, so the line count below belongs to one driver.
        testing::internal::CaptureStdout();
        {
            DriverAndroid driver;
            EXPECT_EQ(driver.GetOutputPath(), DriverAndroid::PATH_NONE);
            EXPECT_FALSE(driver.IsOutputActive());
            zun::TrackParams track = zuntest::PcmTrack(2, 44100);
            EXPECT_EQ(driver.CreateDriverSource(&track, nullptr, 0), nullptr) << "no voice";
            // Both must be harmless on a driver without output; the zero play state changes below
            // show that they reached no player.
            driver.Suspend();
            driver.Resume();
        }
        // Read after the block, so anything the driver's destructor prints counts towards the one
        // line allowed.
        std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(zuntest::ConsoleLines(console), 1u) << console;
        EXPECT_NE(console.find("OpenSL ES output could not start"), std::string::npos) << console;
        Counters c = opensles::GetCounters();
        ExpectAllDestroyed(c);
        EXPECT_EQ(c.buffersEnqueued, 0);
        EXPECT_EQ(c.playStateChanges, 0);
    }
}

// The platform's thread may be inside the callback, waiting for the driver mutex, when
// the driver shuts down; the ThreadSanitizer build runs this too.
TEST_F(OpenSLPathTest, ShutdownWhileCallbacksRunNeitherRacesNorDeadlocks) {
    // Callbacks now come without permits, so some can be in flight at any moment of the shutdown.
    opensles::SetPace(Pace::kFree);
    std::vector<int16_t> tone = zuntest::Tone(440.0, 4410, 2, 44100);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        opensles::ResetCounters();
        DriverAndroid driver;
        zun::TrackParams track = zuntest::PcmTrack(2, 44100);
        zun::DriverSourceInterface* voice = driver.CreateDriverSource(&track, nullptr, 0);
        ASSERT_NE(voice, nullptr);
        // The size is in bytes: 4410 frames of 2 channels are 8820 samples, or 17640 bytes.
        voice->UploadData(tone.data(), static_cast<int>(tone.size() * 2));
        voice->Play();
        // From 5 callbacks in the first round to 24 in the last, which moves the point where the
        // shutdown falls.
        ASSERT_TRUE(opensles::WaitForCallbacks(5 + round));
        // Odd rounds add a pause and a restart just before, so the shutdown is also met soon after
        // a change of play state.
        if (round % 2 == 1) {
            driver.Suspend();
            driver.Resume();
        }
        // The output is still running here, so taking the voice away must also hold up against a
        // callback that is mixing it.
        driver.DestroyDriverSource(voice);
        driver.Shutdown();
        // Checked before the driver's destructor runs: Shutdown alone must have destroyed
        // everything.
        ExpectAllDestroyed(opensles::GetCounters());
    }
}

}  // namespace
