// Interactive music through the whole engine: a container file loaded by its ".zna" name,
// played by an emitter over the real mixer into a recording track, and switched through
// the façade. The audio the voice has queued but not yet played is dropped and the
// cursor rewound by as much, so the new state is heard a few mixer periods after the
// call instead of after the queue; a change the container's table refuses changes
// nothing. The passes of the engine thread and the writer's mixes are run by the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/zun/src/EngineFixture.h"
#include "tests/zun/src/NativeMusic.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/ZunEngine.h"
#include "zun/src/ZunUtils.h"

namespace {

using zun::DataHandle;
using zun::EmitterHandle;
using zuntest::NativeMusic;
using Samples = std::vector<int16_t>;

constexpr int kRate = 44100;
constexpr double kCalmHz = 400.0;
constexpr double kBattleHz = 1000.0;
constexpr int kCalm = 0;
constexpr int kBattle = 1;

// "calm" and "battle", an endless one-second tone each (stereo, so the voice passes the
// samples as they are); calm turns into battle at once, battle never turns back.
NativeMusic CalmAndBattle() {
    NativeMusic music(2, kRate);
    int calm = music.Tone(kCalmHz, kRate);
    int battle = music.Tone(kBattleHz, kRate);
    music.State("calm", {calm}, 0, -1);
    music.State("battle", {battle}, 0, -1);
    music.writer.Transition(kCalm, kBattle, music.Rule(zuntest::NativeWriter::Rule{}));
    music.writer.Transition(kBattle, kCalm, -1);
    return music;
}

// The first frame from which heard is not the segment looped from first.
size_t EndOfLoop(const Samples& heard, size_t from, const NativeMusic& music, int segment, int first) {
    size_t frames = heard.size() / 2;
    if (from >= frames) return frames;
    Samples loop = music.Looped(segment, first, static_cast<int>(frames - from));
    size_t at = from;
    while (at < frames && heard[2 * at] == loop[2 * (at - from)] && heard[2 * at + 1] == loop[2 * (at - from) + 1]) {
        ++at;
    }
    return at;
}

size_t FirstSoundingFrame(const Samples& heard) {
    size_t frame = 0;
    while (2 * frame + 1 < heard.size() && heard[2 * frame] == 0 && heard[2 * frame + 1] == 0) ++frame;
    return frame;
}

class InteractiveMusicEngineTest : public zuntest::EngineFixture {
protected:
    // The façade over the fixture's engine, without its update thread.
    void SetUp() override {
        EngineFixture::SetUp();
        facade = zun::ZunEngine::GetZunEngine();
        zun::ZunEngine::m_internal = engine;
    }
    void TearDown() override {
        EngineFixture::TearDown();
        zun::ZunEngine::m_internal = nullptr;
        zun::ZunEngine::DestroyZunEngine();
    }

    // The container as a file, loaded by its name, and an emitter playing it for a little
    // over two seconds: by then the cursor's snapshots reach back past all the voice holds.
    EmitterHandle PlayMusic() {
        std::string path = dir.file("music.zna");
        testsupport::writeFile(path, music.writer.Bytes());
        source = zun::ZunUtils::LoadDataSourceFromFileAutoDetectDecoder(path.c_str(), 0);
        EXPECT_TRUE(facade->IsReady(source));
        EmitterHandle emitter = facade->CreateEmitter(source, 0, nullptr);
        facade->Play(emitter, false, 0.0f);
        Run(60);
        return emitter;
    }

    // Engine passes, and the writer mixing as it goes.
    void Run(int passes) {
        for (int i = 0; i < passes; ++i) {
            Pass();
            Mix(2);
        }
    }

    // Frames the track has been given.
    size_t HeardFrames() { return Heard().size() / 2; }

    NativeMusic music = CalmAndBattle();
    zun::ZunEngine* facade = nullptr;
    DataHandle source;
};

TEST_F(InteractiveMusicEngineTest, CalmTurnsIntoBattleWithinAboutThreeMixerPeriods) {
    EmitterHandle emitter = PlayMusic();
    long queued = Voice(emitter)->UploadedBytes() - 4L * static_cast<long>(HeardFrames() - FirstSoundingFrame(Heard()));
    ASSERT_GT(queued, 4L * kRate / 2) << "over half a second waits in the voice";

    size_t called = HeardFrames();
    ASSERT_TRUE(facade->SetInteractiveMusicState(emitter, "battle"));
    Run(20);

    std::vector<zuntest::TappedVoice::Drop> drops = Voice(emitter)->Drops();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_GT(drops[0].bytesFreed, queued - 4 * 4 * kPeriodFrames) << "all but what the next mixes take";

    // Calm from the start, without a gap or a repeat, up to the switch; battle from its
    // start after it.
    Samples heard = Heard();
    size_t start = FirstSoundingFrame(heard);
    size_t switched = EndOfLoop(heard, start, music, kCalm, 0);
    EXPECT_GE(switched, called) << "what was heard before the call stays";
    EXPECT_LE(switched, called + 4 * kPeriodFrames) << "the switch follows the call within about three periods";
    ASSERT_LT(switched + 4 * kPeriodFrames, heard.size() / 2);
    EXPECT_EQ(EndOfLoop(heard, switched, music, kBattle, 0), heard.size() / 2);

    // And heard so: the period before the switch is calm, the one after it battle.
    auto level = [&](double frequency, size_t first) {
        return zuntest::WindowedGoertzel(heard, 2, 0, kRate, frequency, first, kPeriodFrames);
    };
    size_t before = switched - kPeriodFrames;
    EXPECT_GT(level(kCalmHz, before), 20 * level(kBattleHz, before));
    EXPECT_GT(level(kBattleHz, switched), 20 * level(kCalmHz, switched));
}

TEST_F(InteractiveMusicEngineTest, ARefusedChangeChangesNothing) {
    EmitterHandle emitter = PlayMusic();
    ASSERT_TRUE(facade->SetInteractiveMusicState(emitter, "battle"));
    Run(5);
    size_t drops = Voice(emitter)->Drops().size();
    long uploaded = Voice(emitter)->UploadedBytes();

    EXPECT_FALSE(facade->SetInteractiveMusicState(emitter, "calm")) << "battle never turns back";
    EXPECT_FALSE(facade->SetInteractiveMusicState(emitter, "storm")) << "no such state";
    Run(20);
    EXPECT_EQ(Voice(emitter)->Drops().size(), drops) << "nothing queued was dropped";
    EXPECT_GT(Voice(emitter)->UploadedBytes(), uploaded) << "the music went on";

    // Battle plays on from where it began, uninterrupted.
    Samples heard = Heard();
    size_t switched = EndOfLoop(heard, FirstSoundingFrame(heard), music, kCalm, 0);
    EXPECT_EQ(EndOfLoop(heard, switched, music, kBattle, 0), heard.size() / 2);
}

}  // namespace
