// The sound manager as scripts see it, over the real JVM (with -Xcheck:jni) and the
// audio track stand-in, which stores what it is given as a WAV file: a finished sound is
// told to its script function once and was heard; a stopped one is not told; the music
// channel's rules; channel volumes; the binding's errors; sounds in every format read
// from the game package; and interactive music, which plays its first state and changes
// state through the engine (the Lua class has no call for it).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/jni/JvmLauncher.h"
#include "platform/tolua/tolua++.h"
#include "tests/support/Files.h"
#include "tests/support/JavaStaticCalls.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/zun/soundmng/SoundPackage.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/soundmng/ZunSoundMng.h"
#include "zun/src/ZunEngine.h"
#include "zun/src/ZunExports.h"

namespace {

using zun::ZunSoundMng;

class SoundManagerLuaTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        JavaVM* vm = engine::JvmLauncher::shared();
        ASSERT_NE(vm, nullptr);
        ZunSetJavaVM(vm);
        // Read by the track when the manager's first call starts the engine.
        wav = sharedWav();
        ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.wav", wav));
        ASSERT_TRUE(testsupport::setJavaProperty("gamecore.audiotrack.rate", "44100"));
        ASSERT_TRUE(sounds.Build());
        ScriptEngineFixture::SetUp();
        ASSERT_EQ(run("m = ZunSoundMng:sharedMng()"), "");
        // The writer makes the track (and its file) when it starts.
        ASSERT_TRUE(zuntest::WaitUntil([&] { return std::filesystem::exists(wav); }));
    }
    void TearDown() override {
        if (ZunSoundMng* mng = ZunSoundMng::existingMng()) {
            mng->stopChannelSnd(0);
            mng->stopChannelSnd(1);
            mng->clearSnds();
            EXPECT_TRUE(zuntest::WaitUntil([] {
                zun::DataHandle sources[8];
                return zun::ZunEngine::GetZunEngine()->GetAllDataSources(sources, 8) == 0;
            }));
        }
        ScriptEngineFixture::TearDown();
    }

    // One capture file for the process: the engine, once started, keeps its track.
    static std::string sharedWav() {
        static testsupport::TempDir capture;
        return capture.file("heard.wav");
    }

    // Calls m:update() every 50 ms, count times.
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(run("m:update()"), "");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // The stereo samples the track has been given so far.
    std::vector<int16_t> Heard() { return zuntest::ReadS16(wav, 44); }

    std::string wav;
    zuntest::SoundPackage sounds;
};

TEST_F(SoundManagerLuaTest, AFinishedSoundIsToldOnceAndWasHeard) {
    size_t before = Heard().size();
    ASSERT_EQ(run("calls = {}\n"
                  "id = m:loadSnd('beep.wav', 1)\n"
                  "played = m:playSnd(id, 0, 0)\n"
                  "m:setUserData(id, function(i) calls[#calls + 1] = i end)"),
              "");
    EXPECT_EQ(eval("played"), "true");
    int id = std::stoi(eval("id"));
    for (int i = 0; i < 100 && eval("#calls") == "0"; ++i) Ticks(1);
    Ticks(6);
    EXPECT_EQ(eval("#calls"), "1");
    EXPECT_EQ(eval("calls[1]"), std::to_string(id));
    EXPECT_EQ(eval("m:isPlay(id)"), "false");

    // Played without its loop flag (the binding's default loops), it ends and is told
    // once. The beep went through: its tone stands out in what the track got.
    std::vector<int16_t> heard = Heard();
    ASSERT_GT(heard.size(), before);
    std::vector<int16_t> part = zuntest::TrimSilence(std::vector<int16_t>(heard.begin() + static_cast<long>(before), heard.end()), 2);
    ASSERT_GT(part.size(), 2u * 44100 / 5) << "about a quarter second of sound";
    double beep = zuntest::Goertzel(part, 2, 0, 44100, zuntest::SoundPackage::kBeepHz);
    double other = zuntest::Goertzel(part, 2, 0, 44100, 1.5 * zuntest::SoundPackage::kBeepHz);
    // 0.5 of full scale, centred by the 3D placement (× 0.707).
    EXPECT_GT(beep, 0.5 * 16384 * 0.707);
    EXPECT_LT(other, beep / 20);
}

TEST_F(SoundManagerLuaTest, AStoppedSoundIsNotTold) {
    ASSERT_EQ(run("calls = 0\n"
                  "id = m:loadSnd('long.wav', 1)\n"
                  "m:playSnd(id, 0)\n"
                  "m:setUserData(id, function() calls = calls + 1 end)"),
              "");
    Ticks(2);
    ASSERT_EQ(eval("m:isPlay(id)"), "true");
    ASSERT_EQ(run("m:stopSnd(id)"), "");
    Ticks(8);
    EXPECT_EQ(eval("m:isPlay(id)"), "false");
    EXPECT_EQ(eval("calls"), "0");
}

TEST_F(SoundManagerLuaTest, MusicRules) {
    ASSERT_EQ(run("a = m:loadSnd('music.wav', 1) b = m:loadSnd('music2.wav', 1)"), "");
    EXPECT_EQ(eval("m:playSnd(a, 1)"), "true");
    EXPECT_EQ(eval("m:getCrtPlayingMusicId() == a"), "true");
    EXPECT_EQ(eval("m:Isbackgroundplaying()"), "true");
    ZunSoundMng* mng = ZunSoundMng::existingMng();
    int a = std::stoi(eval("a"));
    zun::EmitterHandle handles[ZunSoundMng::kMaxInstances];
    auto instances = [&](int id) {
        return zun::ZunEngine::GetZunEngine()->GetEmitterHandles(*mng->record(id)->m_data, handles,
                                                                 ZunSoundMng::kMaxInstances);
    };
    // The current music again: nothing restarts.
    EXPECT_EQ(eval("m:playSnd(a, 1)"), "true");
    EXPECT_EQ(instances(a), 1);
    // Another music stops the current one.
    EXPECT_EQ(eval("m:playSnd(b, 1)"), "true");
    EXPECT_EQ(eval("m:getCrtPlayingMusicId() == b"), "true");
    EXPECT_TRUE(zuntest::WaitUntil([&] { return eval("m:isPlay(a)") == "false"; }));
    EXPECT_EQ(eval("m:isPlay(b)"), "true");
    // Effects leave the music alone; stopping the music's channel ends it.
    ASSERT_EQ(run("e = m:loadSnd('beep.wav', 1) m:playSnd(e, 0)"), "");
    EXPECT_EQ(eval("m:getCrtPlayingMusicId() == b"), "true");
    ASSERT_EQ(run("m:stopChannelSnd(1)"), "");
    EXPECT_TRUE(zuntest::WaitUntil([&] { return eval("m:getCrtPlayingMusicId()") == "-1"; }));
}

TEST_F(SoundManagerLuaTest, ChannelVolumesAreClampedAndSuspensionIsCounted) {
    ASSERT_EQ(run("m:setChannelVolume(1.5, 0) m:setChannelVolume(0.25, 1)"), "");
    EXPECT_EQ(eval("m:getChannelVolume(0)"), "1");
    EXPECT_EQ(eval("m:getChannelVolume(1)"), "0.25");
    ASSERT_EQ(run("m:setChannelVolume(-2, 7)"), "");
    EXPECT_EQ(eval("m:getChannelVolume(0)"), "0") << "channel 7 plays as effects";
    ASSERT_EQ(run("m:setChannelVolume(1, 0) m:setChannelVolume(1, 1)"), "");

    ASSERT_EQ(run("m:suspendEngine() m:suspendEngine() m:resumeEngine()"), "");
    EXPECT_TRUE(zun::ZunEngine::GetZunEngine()->IsEngineSuspended());
    ASSERT_EQ(run("m:resumeEngine()"), "");
    EXPECT_FALSE(zun::ZunEngine::GetZunEngine()->IsEngineSuspended());
    ASSERT_EQ(run("id = m:loadSnd('long.wav', 1) m:playSnd(id, 0) m:suspendSnd()"), "");
    Ticks(2);
    EXPECT_EQ(eval("m:isPlay(id)"), "false") << "paused";
    ASSERT_EQ(run("m:resumeSnd()"), "");
    EXPECT_EQ(eval("m:isPlay(id)"), "true");
}

TEST_F(SoundManagerLuaTest, BindingErrors) {
    expectRuns({
        {"m:playSnd('x')", "error in function 'playSnd'.\n     argument #2 is 'string'; 'number' expected.\n"},
        {"m:playSnd(0, 0, 1, 1, 0, 0, 9)", "error in function 'playSnd'.\n     argument #8 is 'number'; '[no object]' expected.\n"},
        {"ZunSoundMng.playSnd(nil, 0)", "error in function 'playSnd'.\n     argument #1 is 'nil'; '[not nil]' expected.\n"},
        {"m:setUserData(0, nil)", "error in function 'setUserData'.\n     argument #3 is 'nil'; '[not function]' expected.\n"},
        {"m:loadSnd({})", "error in function 'loadSnd'.\n     argument #2 is 'table'; 'string' expected.\n"},
        {"m:sharedMng()", "error in function 'sharedMng'.\n     argument #1 is 'ZunSoundMng'; 'ZunSoundMng' expected.\n"},
    });

    // A manager object that holds nothing: a userdata of the type over null.
    tolua_pushusertype(L, reinterpret_cast<void*>(0x10), "ZunSoundMng");
    *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_setglobal(L, "empty");
    EXPECT_EQ(run("empty:playSnd(0, 0)"), "invalid 'self' in function 'playSnd'");
    EXPECT_EQ(run("empty:update()"), "invalid 'self' in function 'update'");
}

TEST_F(SoundManagerLuaTest, EveryFormatPlaysFromThePackageAndAMissingFileLogsBothMessages) {
    for (const char* code : {"m:loadSnd('tone.wav', 1)", "m:loadSnd('tone.ogg', 2)", "m:loadSnd('tone.mpc', 3)"}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(run(std::string("id = ") + code), "");
        EXPECT_EQ(eval("m:playSnd(id, 0)"), "true");
        const zun::ZunDataStruct* record = ZunSoundMng::existingMng()->record(std::stoi(eval("id")));
        ASSERT_NE(record->m_data, nullptr);
        EXPECT_NEAR(zun::ZunEngine::GetZunEngine()->GetDuration(*record->m_data), 1.0f, 0.06f);
        EXPECT_EQ(eval("m:isPlay(id)"), "true");
    }

    ASSERT_EQ(run("missing = m:loadSnd('missing.wav', 1)"), "");
    EXPECT_EQ(eval("m:playSnd(missing, 0)"), "false");
    EXPECT_TRUE(logged("open sound file error missing.wav"));
    EXPECT_TRUE(logged("load sound file error missing.wav"));
    const zun::ZunDataStruct* record = ZunSoundMng::existingMng()->record(std::stoi(eval("missing")));
    ASSERT_NE(record->m_data, nullptr) << "the failed load is kept, for a fresh one at the next play";
    EXPECT_EQ(record->m_data->GetId(), -1);
}

TEST_F(SoundManagerLuaTest, InteractiveMusicPlaysItsFirstStateAndChangesThroughTheEngine) {
    size_t before = Heard().size();
    ASSERT_EQ(run("id = m:loadSnd('theme.zna', 4)"), "");
    EXPECT_EQ(eval("m:playSnd(id, 1, 0)"), "true");
    // What the track got since, past the silence before the music began.
    auto heardSince = [&](size_t from) {
        std::vector<int16_t> heard = Heard();
        if (heard.size() < from) return std::vector<int16_t>();
        return zuntest::TrimSilence(std::vector<int16_t>(heard.begin() + static_cast<long>(from), heard.end()), 2);
    };
    auto level = [](const std::vector<int16_t>& part, double frequency) {
        return zuntest::Goertzel(part, 2, 0, 44100, frequency);
    };
    // Longer than the state's one-second segment, which loops.
    ASSERT_TRUE(zuntest::WaitUntil([&] { return heardSince(before).size() >= 2u * 44100 * 5 / 4; }));
    EXPECT_EQ(eval("m:isPlay(id)"), "true");
    std::vector<int16_t> calm = heardSince(before);
    // The tone is 0.4 of full scale.
    EXPECT_GT(level(calm, zuntest::SoundPackage::kCalmHz), 0.2 * 32768);
    EXPECT_LT(level(calm, zuntest::SoundPackage::kBattleHz), level(calm, zuntest::SoundPackage::kCalmHz) / 20);

    const zun::ZunDataStruct* record = ZunSoundMng::existingMng()->record(std::stoi(eval("id")));
    zun::EmitterHandle music;
    ASSERT_EQ(zun::ZunEngine::GetZunEngine()->GetEmitterHandles(*record->m_data, &music, 1), 1);
    size_t switched = Heard().size();
    ASSERT_TRUE(zun::ZunEngine::GetZunEngine()->SetInteractiveMusicState(music, "battle"));
    EXPECT_FALSE(zun::ZunEngine::GetZunEngine()->SetInteractiveMusicState(music, "calm")) << "battle never turns back";
    // Within the voice's queue (under a second) battle is all there is.
    ASSERT_TRUE(zuntest::WaitUntil([&] { return Heard().size() >= switched + 2u * 44100 * 3 / 2; }));
    std::vector<int16_t> heard = Heard();
    std::vector<int16_t> battle(heard.end() - 2 * 44100 / 4, heard.end());
    EXPECT_GT(level(battle, zuntest::SoundPackage::kBattleHz), 0.2 * 32768);
    EXPECT_LT(level(battle, zuntest::SoundPackage::kCalmHz), level(battle, zuntest::SoundPackage::kBattleHz) / 20);
}

}  // namespace
