// The interactive-music sequencer judged by what is heard: every segment is a distinct
// tone (or a known level), and the output is compared with the segments' own samples and
// measured with the windowed Goertzel. Transitions at once and at the exit cue, entry
// cues, overlaps that make a dying segment, fades with delays, loops, the go-back rule,
// saturation and the end of the music.

#include <gtest/gtest.h>

#include <limits>

#include "tests/zun/src/NativeMusic.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/SegmentState.h"

using zuntest::NativeMusic;
using zuntest::NativePlayer;
using Rule = zuntest::NativeWriter::Rule;
using Samples = std::vector<int16_t>;

namespace {

constexpr int kRate = 8000;
constexpr int32_t kUnity = 1 << 30;

Samples Concat(std::initializer_list<Samples> parts) {
    Samples all;
    for (const Samples& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The amplitude of a tone over frames [first, first + count), 1.0 being full scale.
double Level(const Samples& samples, size_t first, size_t count, double frequency) {
    return zuntest::WindowedGoertzel(samples, 1, 0, kRate, frequency, first, count) / 32767.0;
}

}  // namespace

TEST(NativeSequencer, FirstStatePlaysItsPlaylistAndEnds) {
    NativeMusic music;
    int a = music.Tone(400, 3000);
    int b = music.Tone(1000, 2000);
    music.State("calm", {a, b});
    NativePlayer player(music);
    Samples heard;
    while (player->HasData()) {
        Samples got = player.Take(700);
        if (got.empty()) break;
        heard.insert(heard.end(), got.begin(), got.end());
    }
    EXPECT_EQ(heard, Concat({music.segments[a], music.segments[b]}));
    EXPECT_FALSE(player->HasData());
    EXPECT_TRUE(player.Take(100).empty());
}

// With no segment sounding, a decode produces nothing.
TEST(NativeSequencer, NothingActiveDecodesNothing) {
    NativeMusic music;
    music.State("calm", {music.Tone(400, 100)});
    NativePlayer player(music);
    std::vector<int16_t> out(200);
    EXPECT_EQ(player.Sequencer()->GetActiveCount(), 0);
    EXPECT_EQ(player.Sequencer()->Decode(out.data(), 400), 0);
    EXPECT_EQ(player.Sequencer()->Decode(nullptr, 400), 0);
    EXPECT_EQ(player.Sequencer()->EmulateDecode(400), 0);
}

// Sync 0 without fades: the new segment starts at the decode call that applies the
// request, and the old music stops at once.
TEST(NativeSequencer, SyncZeroSwitchesAtTheCall) {
    NativeMusic music;
    int a = music.Tone(400, 8000);
    int b = music.Tone(1000, 8000, {300});
    music.State("calm", {a});
    music.State("battle", {b});
    music.AllowAll(music.Rule(Rule{}));
    NativePlayer player(music);
    EXPECT_EQ(player.Take(1000), music.Frames(a, 0, 1000));
    player.Request("battle");
    // The rule enters at the entry cue.
    EXPECT_EQ(player.Take(1000), music.Frames(b, 300, 1000));
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 1);
    EXPECT_EQ(player.Sequencer()->GetActiveCount(), 1);
}

// A change the transition table refuses changes nothing.
TEST(NativeSequencer, RefusedChangeChangesNothing) {
    NativeMusic music;
    int a = music.Tone(400, 8000);
    int a2 = music.Tone(600, 1000);
    music.State("calm", {a, a2});
    music.State("battle", {music.Tone(1000, 8000)});
    music.writer.Transition(1, 0, music.Rule(Rule{}));
    music.writer.Transition(0, 1, -1);
    NativePlayer player(music);
    player.Take(1000);
    EXPECT_FALSE(player.Sequencer()->IsStateChangeValid(0, 1));
    EXPECT_TRUE(player.Sequencer()->IsStateChangeValid(1, 0));
    EXPECT_TRUE(player.Sequencer()->IsStateChangeValid(-1, 1));
    EXPECT_FALSE(player.Sequencer()->IsStateChangeValid(0, -1));
    player.Request("battle");
    EXPECT_EQ(player.Take(1000), music.Frames(a, 1000, 1000));
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 0);
    EXPECT_FALSE(player.Sequencer()->HasStateChanged());
    // At the segment's natural end its own playlist goes on.
    EXPECT_EQ(player.Take(7000), Concat({music.Frames(a, 2000, 6000), music.Frames(a2, 0, 1000)}));
    EXPECT_FALSE(player->HasData());
}

// Sync 6: the new segment's first frame lands exactly on the frame of the old segment's
// exit cue, while the old one plays on to its last cue and fades out.
TEST(NativeSequencer, SyncSixSwitchesAtTheExitCue) {
    NativeMusic music;
    int a = music.Tone(400, 8000, {1000, 6000});
    int b = music.Tone(1000, 8000);
    music.State("calm", {a}, 1);
    music.State("battle", {b});
    Rule rule;
    rule.syncMode = 6;
    rule.entryFlag = 1;
    rule.endMode = 1;
    rule.fadeOutLength = 0.5f;
    music.AllowAll(music.Rule(rule));
    NativePlayer player(music);
    ASSERT_EQ(player.Take(2000), music.Frames(a, 0, 2000));
    player.Request("battle");
    Samples heard = player.Take(8000);
    ASSERT_EQ(heard.size(), 8000u);
    EXPECT_EQ(player.Sequencer()->GetNextSync(), -1);

    // The exit cue (frame 6000 of the old segment) is output frame 4000. Before it only
    // the old segment sounds, at full level.
    const size_t exitFrame = 4000;
    EXPECT_EQ(Samples(heard.begin(), heard.begin() + exitFrame), music.Frames(a, 2000, 4000));
    // From it on the new tone, over the old one's fade (frames 6000..7999, 2000 frames).
    int32_t step = -kUnity / 2000;
    for (int i = 0; i < 2000; ++i) {
        int32_t expected = zuntest::Faded(kUnity + step * i, music.At(a, 6000 + i)) + music.At(b, i);
        ASSERT_EQ(heard[exitFrame + i], zuntest::Saturated(expected)) << i;
    }
    EXPECT_EQ(Samples(heard.begin() + 6000, heard.end()), music.Frames(b, 2000, 2000));

    // What the Goertzel hears: no new tone before the exit cue, all of it from there on,
    // the old tone dying away.
    EXPECT_LT(Level(heard, exitFrame - 400, 400, 1000), 0.01);
    EXPECT_GT(Level(heard, exitFrame, 400, 1000), 0.38);
    double before = Level(heard, exitFrame - 400, 400, 400);
    double early = Level(heard, exitFrame, 400, 400);
    double late = Level(heard, exitFrame + 1600, 400, 400);
    EXPECT_GT(before, 0.38);
    EXPECT_LT(early, before);
    EXPECT_LT(late, early / 4);
    EXPECT_LT(Level(heard, 6000, 400, 400), 0.01);
    EXPECT_EQ(player.Sequencer()->GetActiveCount(), 1);
}

// An element entering at its start (entry flag 1) whose entry cue lies 441 frames in
// starts 441 frames before the current segment's exit cue, overlapping it.
TEST(NativeSequencer, EntryCueOverlapsTheExit) {
    NativeMusic music;
    int a = music.Tone(400, 4000);
    int b = music.Tone(1000, 3000, {441});
    int playlist = music.writer.Playlist();
    int group = music.writer.Group(playlist);
    music.writer.Element(playlist, group, a);
    music.writer.Element(playlist, group, b, 1);
    music.writer.State("calm", playlist);
    NativePlayer player(music);
    Samples heard;
    for (int call = 0; call < 7; ++call) {
        Samples got = player.Take(1000);
        heard.insert(heard.end(), got.begin(), got.end());
    }
    const int start = 3999 - 441;
    ASSERT_EQ(heard.size(), static_cast<size_t>(start + 3000));
    EXPECT_EQ(Samples(heard.begin(), heard.begin() + start), music.Frames(a, 0, start));
    for (int t = start; t < 4000; ++t) {
        ASSERT_EQ(heard[static_cast<size_t>(t)], zuntest::Saturated(music.At(a, t) + music.At(b, t - start))) << t;
    }
    EXPECT_EQ(Samples(heard.begin() + 4000, heard.end()), music.Frames(b, 4000 - start, 3000 - (4000 - start)));
    EXPECT_FALSE(player->HasData());
}

// Overlapping levels beyond the 16-bit range saturate.
TEST(NativeSequencer, MixingSaturates) {
    for (int16_t level : {int16_t(30000), int16_t(-30000)}) {
        NativeMusic music;
        int a = music.Level(level, 1000);
        int b = music.Level(level, 1000, {500});
        int playlist = music.writer.Playlist();
        int group = music.writer.Group(playlist);
        music.writer.Element(playlist, group, a);
        music.writer.Element(playlist, group, b, 1);
        music.writer.State("calm", playlist);
        NativePlayer player(music);
        Samples heard = player.Take(1499);
        ASSERT_EQ(heard.size(), 1499u);
        EXPECT_EQ(heard[498], level);
        EXPECT_EQ(heard[499], level > 0 ? 32767 : -32768);
        EXPECT_EQ(heard[999], level > 0 ? 32767 : -32768);
        EXPECT_EQ(heard[1000], level);
    }
}

// An element of loop count 3 plays from its start cue once and twice more from its entry
// cue, then the next element follows within the same call.
TEST(NativeSequencer, LoopCount) {
    NativeMusic music;
    int a = music.Tone(400, 1000, {200, 700});
    int c = music.Tone(1000, 500);
    int playlist = music.writer.Playlist();
    int group = music.writer.Group(playlist);
    music.writer.Element(playlist, group, a, 1, 0, 3);
    music.writer.Element(playlist, group, c);
    music.writer.State("calm", playlist);
    NativePlayer player(music);
    Samples heard = player.Take(701 + 501 + 501 + 500);
    EXPECT_EQ(heard, Concat({music.Frames(a, 0, 701), music.Frames(a, 200, 501), music.Frames(a, 200, 501),
                             music.Frames(c, 0, 500)}));
}

// A fade-in with a delay of 1000 frames: silence, a ramp over its length, then full level.
TEST(NativeSequencer, FadeInAfterADelay) {
    NativeMusic music;
    int a = music.Tone(400, 8000);
    int b = music.Tone(1000, 8000);
    music.State("calm", {a});
    music.State("battle", {b});
    Rule rule;
    rule.fadeInLength = 0.25f;
    rule.fadeInEnd = 0.375f;
    music.AllowAll(music.Rule(rule));
    NativePlayer player(music);
    player.Take(500);
    player.Request("battle");
    Samples heard = player.Take(4000);
    const zun::SegmentState& current = player.Sequencer()->GetSegmentState(zun::SegmentState::ROLE_CURRENT);
    EXPECT_FALSE(current.HasFade());
    EXPECT_EQ(Samples(heard.begin(), heard.begin() + 1000), Samples(1000, 0));
    int32_t step = kUnity / 2000;
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(heard[1000 + i], zuntest::Faded(step * i, music.At(b, 1000 + i))) << i;
    EXPECT_EQ(Samples(heard.begin() + 3000, heard.end()), music.Frames(b, 3000, 1000));
}

// A fade-out with a delay of 1000 frames: full level, a ramp down, then the segment is
// finished. The new segment here is silence, so only the old one is heard.
TEST(NativeSequencer, FadeOutAfterADelay) {
    NativeMusic music;
    int a = music.Tone(400, 8000);
    music.State("calm", {a});
    music.State("battle", {music.Level(0, 8000)});
    Rule rule;
    rule.fadeOutLength = 0.25f;
    rule.fadeOutDelay = 0.125f;
    music.AllowAll(music.Rule(rule));
    NativePlayer player(music);
    player.Take(2000);
    player.Request("battle");
    Samples heard = player.Take(4000);
    EXPECT_EQ(Samples(heard.begin(), heard.begin() + 1000), music.Frames(a, 2000, 1000));
    int32_t step = -kUnity / 2000;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(heard[1000 + i], zuntest::Faded(kUnity + step * i, music.At(a, 3000 + i))) << i;
    }
    EXPECT_EQ(Samples(heard.begin() + 3000, heard.end()), Samples(1000, 0));
    EXPECT_EQ(player.Sequencer()->GetActiveCount(), 1);
}

// A third overlapping segment pushes the oldest into the dying slot, which fades to
// silence within one call and is stopped.
TEST(NativeSequencer, ThirdSegmentMakesADyingOne) {
    NativeMusic music;
    int a = music.Tone(400, 16000);
    int b = music.Tone(1000, 16000);
    int c = music.Tone(1600, 16000);
    music.State("calm", {a});
    music.State("battle", {b});
    music.State("fight", {c});
    Rule rule;
    rule.fadeOutLength = 1.0f;
    music.AllowAll(music.Rule(rule));
    NativePlayer player(music);
    player.Take(1000);
    player.Request("battle");
    player.Take(1000);
    EXPECT_EQ(player.Sequencer()->GetActiveCount(), 2);
    player.Request("fight");
    Samples dying = player.Take(1000);
    // The dying segment was stopped at the end of that call.
    EXPECT_EQ(player.Sequencer()->GetActiveCount(), 2);
    EXPECT_EQ(player.Sequencer()->GetSegmentState(zun::SegmentState::ROLE_DYING).m_segment, -1);
    EXPECT_EQ(player.Sequencer()->GetSegmentState(zun::SegmentState::ROLE_OLD).m_segment, b);
    double first = Level(dying, 0, 200, 400);
    double last = Level(dying, 800, 200, 400);
    EXPECT_GT(first, 0.2);
    EXPECT_LT(last, first / 5);
    Samples after = player.Take(1000);
    EXPECT_LT(Level(after, 0, 1000, 400), 0.005);
    EXPECT_GT(Level(after, 0, 1000, 1000), 0.2);
    EXPECT_GT(Level(after, 0, 1000, 1600), 0.38);
}

// A go-back rule while the old segment still fades out makes it current again, and its
// playlist goes on from where it was.
TEST(NativeSequencer, GoBackRuleResumesTheFadingSegment) {
    NativeMusic music;
    int a1 = music.Tone(400, 4000);
    int a2 = music.Tone(600, 1000);
    int b = music.Tone(1000, 8000, {3000});
    music.State("calm", {a1, a2});
    music.State("battle", {b});
    Rule away;
    away.entryFlag = 1;
    away.fadeOutLength = 0.5f;
    Rule back;
    back.type = 1;
    music.writer.Transition(0, 1, music.Rule(away));
    music.writer.Transition(1, 0, music.Rule(back));
    NativePlayer player(music);
    player.Take(1000);
    player.Request("battle");
    Samples crossing = player.Take(1000);
    EXPECT_GT(Level(crossing, 0, 1000, 1000), 0.38);
    EXPECT_EQ(player.Sequencer()->GetActiveCount(), 2);
    // battle has played 1000 frames, still before its entry cue.
    player.Request("calm");
    EXPECT_EQ(player.Take(1000), music.Frames(a1, 2000, 1000));
    EXPECT_EQ(player.Sequencer()->GetActiveCount(), 1);
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 0);
    EXPECT_EQ(player.Take(2000), Concat({music.Frames(a1, 3000, 1000), music.Frames(a2, 0, 1000)}));
    EXPECT_FALSE(player->HasData());
}

// After a change at an exit cue the next segment is played whole: the sync point of the
// change is not kept for the segment that follows.
TEST(NativeSequencer, SyncPointIsNotKeptAfterTheChange) {
    NativeMusic music;
    int a = music.Tone(400, 4000, {500, 1000});
    int c = music.Tone(1000, 3000);
    int d = music.Tone(1600, 1000);
    music.State("calm", {a}, 1);
    music.State("battle", {c, d});
    Rule rule;
    rule.syncMode = 6;
    rule.entryFlag = 1;
    music.AllowAll(music.Rule(rule));
    NativePlayer player(music);
    player.Take(200);
    player.Request("battle");
    Samples heard;
    for (int call = 0; call < 12; ++call) {
        Samples got = player.Take(500);
        heard.insert(heard.end(), got.begin(), got.end());
    }
    // The exit cue 1000 is frame 800 of what came after the request, where the old
    // segment's last frame and the new one's first sound together.
    ASSERT_EQ(heard.size(), 800u + 3000u + 1000u);
    EXPECT_EQ(heard[800], zuntest::Saturated(music.At(a, 1000) + music.At(c, 0)));
    EXPECT_EQ(Samples(heard.begin() + 801, heard.begin() + 3800), music.Frames(c, 1, 2999));
    EXPECT_EQ(Samples(heard.begin() + 3800, heard.end()), music.Frames(d, 0, 1000));
}

// Rule times are clamped before they become frames: huge, infinite and NaN times give
// bounded frame counts, and a rule made of them still plays.
TEST(NativeSequencer, RuleTimesAreClamped) {
    const float huge = 3.0e38f;
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(zun::ZunNativeSubDecoder::FramesFromSeconds(44100, 0.5f), 22050);
    EXPECT_EQ(zun::ZunNativeSubDecoder::FramesFromSeconds(44100, huge), 1 << 28);
    EXPECT_EQ(zun::ZunNativeSubDecoder::FramesFromSeconds(44100, -infinity), -(1 << 28));
    EXPECT_EQ(zun::ZunNativeSubDecoder::FramesFromSeconds(44100, nan), 0);
    EXPECT_EQ(zun::ZunNativeSubDecoder::FramesFromSeconds(2147483647, 2.0f), 1 << 28);

    NativeMusic music;
    int a = music.Tone(400, 4000, {100, 3000});
    int b = music.Tone(1000, 4000, {50});
    music.State("calm", {a});
    music.State("battle", {b});
    Rule rule;
    rule.syncMode = 6;
    rule.fadeInLength = huge;
    rule.fadeInEnd = -infinity;
    rule.fadeOutLength = infinity;
    rule.fadeOutDelay = nan;
    music.AllowAll(music.Rule(rule));
    NativePlayer player(music);
    player.Take(500);
    player.Request("battle");
    for (int call = 0; call < 8; ++call) player.Take(1000);
    EXPECT_EQ(player.Sequencer()->GetCurrentState(), 1);
}
