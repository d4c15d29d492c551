// The cursor of decoder type 4: state requests (queued from any thread, applied one per
// decode call, oldest first, bounded), the snapshots and what they allow to rewind, and
// the operations that have no effect on interactive music.

#include <gtest/gtest.h>

#include "tests/zun/src/NativeMusic.h"
#include "tests/zun/src/ZunTestSupport.h"

using zuntest::NativeMusic;
using zuntest::NativePlayer;
using Rule = zuntest::NativeWriter::Rule;
using Samples = std::vector<int16_t>;

namespace {

constexpr int kRate = 8000;

// calm, battle and fight: one endless tone each, any change allowed at once.
NativeMusic ThreeStates(int channels = 1, int rate = kRate) {
    NativeMusic music(channels, rate);
    int calm = music.Tone(400, 3 * rate);
    int battle = music.Tone(1000, 3 * rate);
    int fight = music.Tone(1600, 3 * rate);
    music.State("calm", {calm}, 0, -1);
    music.State("battle", {battle}, 0, -1);
    music.State("fight", {fight}, 0, -1);
    music.AllowAll(music.Rule(Rule{}));
    return music;
}

}  // namespace

TEST(DecoderNativeCursor, FirstDecodeStartsStateZeroUnlessRequested) {
    NativeMusic music = ThreeStates();
    NativePlayer plain(music);
    EXPECT_EQ(plain->GetTrackParams().m_channels, 1);
    EXPECT_EQ(plain->GetTrackParams().m_sampleCount, 0);
    EXPECT_EQ(plain.Take(500), music.Frames(0, 0, 500));
    EXPECT_EQ(plain.Sequencer()->GetCurrentState(), 0);

    NativePlayer requested(music);
    requested.Request("battle");
    EXPECT_EQ(requested.Take(500), music.Frames(1, 0, 500));
    EXPECT_EQ(requested.Sequencer()->GetCurrentState(), 1);
    // Unknown names are ignored.
    requested.Request("Battle");
    requested.Request("");
    requested.Request(nullptr);
    EXPECT_EQ(requested->GetPendingCount(), 0);
}

TEST(DecoderNativeCursor, RequestsApplyOnePerDecodeOldestFirst) {
    NativeMusic music = ThreeStates();
    NativePlayer player(music);
    player.Take(100);
    player.Request("fight");
    player.Request("battle");
    EXPECT_EQ(player.Take(100), music.Frames(2, 0, 100));
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 2);
    EXPECT_EQ(player.Take(100), music.Frames(1, 0, 100));
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 1);
    EXPECT_EQ(player.Take(100), music.Frames(1, 100, 100));
}

// Beyond the limit the newest pending request gives way to the one that comes, so the
// music still ends in the state asked last: neither the oldest requests nor the latest
// are the ones lost. The last request differs from the eighth, which a queue that
// dropped what comes past the limit would end in.
TEST(DecoderNativeCursor, PendingRequestsAreBounded) {
    NativeMusic music = ThreeStates();
    NativePlayer player(music);
    player.Take(10);
    const char* names[] = {"calm", "battle", "fight"};
    for (int i = 0; i < 21; ++i) player.Request(names[(i + 1) % 3]);
    EXPECT_EQ(player->GetPendingCount(), zun::DecoderNativeCursor::kMaxPendingRequests);
    std::vector<int> applied;
    while (player->GetPendingCount() > 0) {
        player.Take(10);
        applied.push_back(player.Sequencer()->GetCurrentState());
    }
    // Seven oldest in order, then the 21st (calm) in place of the eighth (fight).
    EXPECT_EQ(applied, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 0}));
    player.Take(100);
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 0) << "calm plays on";
}

TEST(DecoderNativeCursor, IsStateChangeValid) {
    NativeMusic music(1, kRate);
    int a = music.Tone(400, kRate);
    music.State("calm", {a}, 0, -1);
    music.State("battle", {a}, 0, -1);
    music.State("fight", {a}, 0, -1);
    int rule = music.Rule(Rule{});
    music.writer.Transition(0, 1, rule).Transition(1, 2, rule);
    NativePlayer player(music);
    // Before anything plays every known state is fine.
    EXPECT_TRUE(player->IsStateChangeValid("fight"));
    player.Take(10);
    EXPECT_TRUE(player->IsStateChangeValid("battle"));
    EXPECT_FALSE(player->IsStateChangeValid("fight"));
    EXPECT_FALSE(player->IsStateChangeValid("nowhere"));
    EXPECT_FALSE(player->IsStateChangeValid(nullptr));
    // A pending request is where the change starts from.
    player.Request("battle");
    EXPECT_TRUE(player->IsStateChangeValid("fight"));
    EXPECT_FALSE(player->IsStateChangeValid("battle"));
}

TEST(DecoderNativeCursor, SnapshotInterval) {
    EXPECT_EQ(NativePlayer(ThreeStates(2, 44100))->GetSnapshotInterval(), 4 * 44100);
    EXPECT_EQ(NativePlayer(ThreeStates(1, 8000))->GetSnapshotInterval(), 16000);
}

TEST(DecoderNativeCursor, SeekAndLoopChangeNothing) {
    NativeMusic music = ThreeStates();
    NativePlayer player(music);
    player.Take(300);
    EXPECT_EQ(player->Seek(1000), 0);
    player->SetLoop(true);
    EXPECT_FALSE(player->GetLoop());
    EXPECT_EQ(player.Take(300), music.Frames(0, 300, 300));
}

TEST(DecoderNativeCursor, ResetStartsOver) {
    NativeMusic music = ThreeStates();
    NativePlayer player(music);
    player.Take(300);
    player.Request("battle");
    player.Take(300);
    player.Request("fight");
    player->Reset();
    EXPECT_EQ(player->GetPendingCount(), 0);
    EXPECT_EQ(player->GetRewindLimit(), 0);
    EXPECT_EQ(player.Take(300), music.Frames(0, 0, 300));
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 0);
}

// After a change nothing can be taken back until the next snapshot; a rewind of exactly
// the bytes since the newer snapshot restores it and replays the same bytes, and a
// shorter one emulates up to the wanted point.
TEST(DecoderNativeCursor, RewindAfterAChange) {
    NativeMusic music = ThreeStates();
    NativePlayer player(music);
    for (int call = 0; call < 3; ++call) player.Take(1000);
    player.Request("battle");
    player.Take(1000);
    EXPECT_EQ(player->GetRewindLimit(), 0);
    EXPECT_EQ(player.Take(1000), music.Frames(1, 1000, 1000));

    // Every call after the change takes a snapshot.
    int limit = player->GetRewindLimit();
    EXPECT_EQ(limit, 2000);
    player->Rewind(limit);
    EXPECT_EQ(player.Take(1000), music.Frames(1, 1000, 1000));
    player->Rewind(800);
    EXPECT_EQ(player.Take(400), music.Frames(1, 1600, 400));
    EXPECT_EQ(player.Take(1000), music.Frames(1, 2000, 1000));
    // More than the snapshots cover does nothing.
    player->Rewind(1 << 20);
    player->Rewind(-4);
    EXPECT_EQ(player.Take(100), music.Frames(1, 3000, 100));
}

// Far from any change the snapshots lie about a second apart, and a rewind reaches into
// the older one; a second rewind after it lands right as well.
TEST(DecoderNativeCursor, RewindIntoTheOlderSnapshot) {
    NativeMusic music = ThreeStates();
    NativePlayer player(music);
    // 20 calls of 1000 frames: snapshots at the second call and then about every 8000
    // frames.
    for (int call = 0; call < 20; ++call) player.Take(1000);
    int limit = player->GetRewindLimit();
    ASSERT_GT(limit, 16000);
    int back = limit - 2000;
    player->Rewind(back);
    int from = 20000 - back / 2;
    EXPECT_EQ(player.Take(700), music.Looped(0, from, 700));
    player->Rewind(1400);
    EXPECT_EQ(player.Take(700), music.Looped(0, from, 700));
    player->Rewind(600);
    EXPECT_EQ(player.Take(1000), music.Looped(0, from + 400, 1000));
}

// How the engine changes the state: drop queued audio that was not played, rewind by what
// was dropped and decode at once, so the new state follows the audio already playing.
TEST(DecoderNativeCursor, QueuedAudioIsReplacedByTheNewState) {
    NativeMusic music = ThreeStates();
    NativePlayer player(music);
    for (int call = 0; call < 12; ++call) player.Take(1000);
    // Four buffers are queued: the first is playing, the other three may be dropped.
    Samples queued;
    for (int call = 0; call < 4; ++call) {
        Samples got = player.Take(1000);
        queued.insert(queued.end(), got.begin(), got.end());
    }
    EXPECT_TRUE(player->IsStateChangeValid("battle"));
    player.Request("battle");
    int dropped = std::min(player->GetRewindLimit(), 3 * 2000);
    ASSERT_EQ(dropped, 3 * 2000);
    player->Rewind(dropped);
    Samples next = player.Take(1000);
    EXPECT_EQ(next, music.Frames(1, 0, 1000));
    EXPECT_GT(zuntest::WindowedGoertzel(next, 1, 0, kRate, 1000, 0, 1000) / 32767.0, 0.38);
    EXPECT_LT(zuntest::WindowedGoertzel(next, 1, 0, kRate, 400, 0, 1000) / 32767.0, 0.01);
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 1);
}
