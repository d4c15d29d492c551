// The sound manager through its C++ interface, over the engine's own threads and a
// recording track: plays that get no voice, instance limits, the channel slots, finish
// handlers and loads, play cursors and loops, reused records, and the music switch.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/zun/soundmng/SoundPackage.h"
#include "tests/zun/src/AllocationMeter.h"
#include "tests/zun/src/RecordingSink.h"
#include "tests/zun/src/TappedDriver.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/soundmng/PureFile.h"
#include "zun/soundmng/ZunSoundMng.h"
#include "zun/src/DriverAndroid.h"
#include "zun/src/TrackLimits.h"
#include "zun/src/ZunEngine.h"

namespace {

using zun::EmitterHandle;
using zun::ZunEngine;
using zun::ZunSoundMng;

// The decoder type that loadSnd keeps in the record's m_decoderType; the Ogg file below is loaded
// with 2 instead.
constexpr int kWav = 1;

// The manager of the process, made once over a tapped driver and a recording track, which
// like the manager last until the process ends.
zuntest::TappedDriver* g_driver = nullptr;
zuntest::RecordingSink* g_sink = nullptr;

// Puts the tapped driver in place before the first sharedMng() call. Nothing else may make the
// manager earlier: g_driver would then stay null, and SetUp reads through it.
ZunSoundMng* Manager() {
    if (!ZunSoundMng::existingMng()) {
        if (!g_sink) g_sink = new zuntest::RecordingSink();
        g_driver = new zuntest::TappedDriver(new zun::DriverAndroid(g_sink));
        zun::ZunEngineInternal::GetZunEngineInternal()->SetDriver(g_driver);
    }
    return ZunSoundMng::sharedMng();
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sounds.Build());
        mng = Manager();
        engine = ZunEngine::GetZunEngine();
        // Voices are mixed on the engine's own threads, so no test starts until the output runs.
        // The cast holds because Manager() wrapped a DriverAndroid.
        ASSERT_TRUE(zuntest::WaitUntil([] {
            return static_cast<zun::DriverAndroid*>(g_driver->Inner())->IsOutputActive();
        }));
    }
    // Runs even after a failed ASSERT, which may have left the driver refusing voices. The driver
    // and the manager outlast the test, so their state has to be put back here.
    void TearDown() override {
        g_driver->RefuseVoices(false);
        mng->stopChannelSnd(0);
        mng->stopChannelSnd(1);
        mng->clearSnds();
        // The engine thread lets the sounds go before the next test (or the process end).
        EXPECT_TRUE(zuntest::WaitUntil([&] {
            zun::DataHandle sources[8];
            return engine->GetAllDataSources(sources, 8) == 0;
        }));
    }

    // The sound's instances.
    int Instances(int id, EmitterHandle* handles = nullptr) {
        // Stands in when the caller wants only the count. An array that is passed in must have
        // room for kMaxInstances handles.
        EmitterHandle local[ZunSoundMng::kMaxInstances];
        const zun::ZunDataStruct* record = mng->record(id);
        // A record has no data until its first play, so a sound that is loaded but unplayed counts
        // as 0, as does an id outside the table.
        if (!record || !record->m_data) return 0;
        return engine->GetEmitterHandles(*record->m_data, handles ? handles : local, ZunSoundMng::kMaxInstances);
    }

    // Made anew for each test and destroyed after TearDown, whereas the manager and its engine
    // carry over.
    zuntest::SoundPackage sounds;
    ZunSoundMng* mng = nullptr;
    ZunEngine* engine = nullptr;
};

TEST_F(SoundManagerTest, APlayThatGetsNoVoiceFailsAndRecordsNothing) {
    int id = mng->loadSnd("beep.wav", kWav, 0);
    g_driver->RefuseVoices(true);
    // Read rather than assumed, because the manager is shared and an earlier test may have left an
    // id in the slot.
    int before = mng->currentId(0);
    EXPECT_EQ(mng->playSnd(id, 0, 0, 1.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(mng->currentId(0), before);
    EXPECT_TRUE(mng->record(id)->m_done);
    EXPECT_TRUE(engine->IsReady(*mng->record(id)->m_data)) << "the data loaded; only the voice was missing";
    g_driver->RefuseVoices(false);
    // The same id plays once voices are granted again, so the failed play left the record usable.
    EXPECT_EQ(mng->playSnd(id, 0, 0, 1.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(mng->currentId(0), id);
    EXPECT_FALSE(mng->record(id)->m_done);
}

TEST_F(SoundManagerTest, AnInstanceLimitOfNLetsNInstancesPlay) {
    for (int limit : {1, 2, 3}) {
        SCOPED_TRACE(limit);
        int id = mng->loadSnd("long.wav", kWav, limit);
        // Plays beyond the limit still return 1. With a limit of 1, three plays succeed and one
        // instance is left; the sound lasts 3 s, so none has run out by the time they are counted.
        for (int play = 0; play < limit + 2; ++play) EXPECT_EQ(mng->playSnd(id, 0, 0, 1.0f, 0.0f, 0.0f), 1);
        EXPECT_EQ(Instances(id), limit);
        mng->unLoadSnd(id);
    }
    // A limit of 0 means no limit: four plays give four instances, counted well within the 0.25 s
    // that the beep lasts.
    int unlimited = mng->loadSnd("beep.wav", kWav, 0);
    for (int play = 0; play < 4; ++play) mng->playSnd(unlimited, 0, 0, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Instances(unlimited), 4);
}

TEST_F(SoundManagerTest, OtherChannelsPlayAsEffectsAndTakeTheEffectsSlot) {
    int music = mng->loadSnd("music.wav", kWav, 0);
    ASSERT_EQ(mng->playSnd(music, 1, 1, 1.0f, 0.0f, 0.0f), 1);
    int effect = mng->loadSnd("beep.wav", kWav, 0);
    // Channel 5 is neither the effects channel 0 nor the music channel 1. The play is recorded
    // under slot 0 and put in the effects group, and a negative channel maps to the same group.
    ASSERT_EQ(mng->playSnd(effect, 5, 0, 1.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(mng->currentId(0), effect);
    EXPECT_EQ(mng->currentId(1), music) << "the music's slot is untouched";
    EmitterHandle handles[ZunSoundMng::kMaxInstances];
    ASSERT_EQ(Instances(effect, handles), 1);
    EXPECT_EQ(engine->GetGroup(handles[0]), ZunSoundMng::kEffectsGroup);
    ASSERT_EQ(Instances(music, handles), 1);
    EXPECT_EQ(engine->GetGroup(handles[0]), ZunSoundMng::kMusicGroup);
    EXPECT_EQ(mng->_getGroupIdByChannel(-3), ZunSoundMng::kEffectsGroup);
}

TEST_F(SoundManagerTest, AFinishHandlerSetBeforeTheFirstPlayGoesWithItsLoad) {
    int id = mng->loadSnd("beep.wav", kWav, 0);
    // No data exists yet at this point. The handler survives only when it is set after the play
    // that loads the data, as 43 is below.
    mng->setUserData(id, 42);
    ASSERT_EQ(mng->playSnd(id, 0, 0, 1.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(mng->record(id)->m_finishHandler, 0) << "the first play's load clears it";
    mng->setUserData(id, 43);
    ASSERT_EQ(mng->playSnd(id, 0, 0, 1.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(mng->record(id)->m_finishHandler, 43) << "later plays keep their data and the handler";
    mng->setUserData(99, 5);  // outside the table: ignored
    EXPECT_EQ(mng->record(99), nullptr);
}

TEST_F(SoundManagerTest, ACursorMovesEveryInstanceAndOnlyLoopOneLoops) {
    int id = mng->loadSnd("long.wav", kWav, 0);
    ASSERT_EQ(mng->playSnd(id, 0, 2, 1.0f, 0.0f, 0.0f), 1);
    // The cursor of 1.5 s given here also moves the instance started by the first play, which
    // began at 0.
    ASSERT_EQ(mng->playSnd(id, 0, 1, 1.0f, 1.5f, 0.0f), 1);
    EmitterHandle handles[ZunSoundMng::kMaxInstances];
    ASSERT_EQ(Instances(id, handles), 2);
    for (int i = 0; i < 2; ++i) {
        // The lower bound shows that both instances jumped. The upper one leaves a second for
        // playback between the call and the check, and stays below the 3 s length, so no wrap can
        // confuse it.
        EXPECT_GE(engine->GetPlayCursor(handles[i]), 1.5f) << i;
        EXPECT_LT(engine->GetPlayCursor(handles[i]), 2.5f) << i;
    }
    // Applied by the engine thread's next pass.
    EXPECT_TRUE(zuntest::WaitUntil([&] { return engine->GetLoop(handles[1]); }));
    // Relies on the handles coming in play order, so 0 is the loop 2 play. It is read after the
    // wait, since before the engine thread's pass a false would prove little.
    EXPECT_FALSE(engine->GetLoop(handles[0])) << "loop 2 plays once";
}

TEST_F(SoundManagerTest, RecordsAreReusedAndUnplayedSoundsHaveNoInstances) {
    int ids[4];
    for (int& id : ids) id = mng->loadSnd("beep.wav", kWav, 0);
    // Frees a slot in the middle of the four, so that getting the same id back shows the gap is
    // filled before the table grows.
    mng->unLoadSnd(ids[2]);
    EXPECT_TRUE(mng->record(ids[2])->m_free);
    EXPECT_EQ(mng->loadSnd("tone.ogg", 2, 5), ids[2]);
    const zun::ZunDataStruct* reused = mng->record(ids[2]);
    EXPECT_EQ(reused->m_path, "tone.ogg");
    EXPECT_EQ(reused->m_decoderType, 2);
    EXPECT_EQ(reused->m_instanceLimit, 5);
    EXPECT_TRUE(reused->m_done);
    EXPECT_EQ(reused->m_data, nullptr);

    // Never played: nothing to steer, nothing loaded.
    mng->setVolume(0.5f, ids[0], 0.0f);
    mng->setPitch(2.0f, ids[0], 0.0f);
    mng->setGroup(ids[0], 1);
    mng->stopSnd(ids[0], 0.0f);
    // Still null, so none of the setters above made the sound load.
    EXPECT_EQ(mng->record(ids[0])->m_data, nullptr);
    EXPECT_FALSE(mng->isPlay(ids[0]));
    EXPECT_TRUE(mng->_isDone(ids[0]));
    EXPECT_TRUE(mng->_isStop(ids[0]));
    // Ids outside the table answer as a sound that is not playing: isPlay is false, _isDone is
    // true and playSnd returns 0.
    EXPECT_FALSE(mng->isPlay(-1));
    EXPECT_TRUE(mng->_isDone(1000));
    EXPECT_EQ(mng->playSnd(1000, 0, 0, 1.0f, 0.0f, 0.0f), 0);
}

TEST_F(SoundManagerTest, TheMusicIdIsHiddenWhileSoundIsOff) {
    int music = mng->loadSnd("music.wav", kWav, 0);
    ASSERT_EQ(mng->playSnd(music, 1, 1, 1.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(mng->getCrtPlayingMusicId(), music);
    EXPECT_TRUE(mng->Isbackgroundplaying());
    // Switching sound off mutes the channel but stops nothing. That is why isPlay stays true while
    // the two music queries report no music, and why switching it on again brings back the same id
    // without a new play.
    mng->setSoundEnable(false);
    EXPECT_FLOAT_EQ(mng->getChannelVolume(1), 0.0f);
    EXPECT_TRUE(mng->isPlay(music)) << "it plays on, silent";
    EXPECT_EQ(mng->getCrtPlayingMusicId(), -1);
    EXPECT_FALSE(mng->Isbackgroundplaying());
    mng->setSoundEnable(true);
    EXPECT_FLOAT_EQ(mng->getChannelVolume(1), 1.0f);
    EXPECT_EQ(mng->getCrtPlayingMusicId(), music);
    mng->setSFXEnable(false);
    EXPECT_FLOAT_EQ(mng->getChannelVolume(0), 0.0f);
    // The switch belongs to the shared manager, so leaving it off would silence the effects of
    // later tests.
    mng->setSFXEnable(true);
}

// A header whose rate the mixer cannot play (2,147,483,647 Hz) is refused at the first
// play, with one line on the engine console, before anything is sized by that rate; the
// rates games use still play and are heard.
TEST_F(SoundManagerTest, ARateTheMixerCannotPlayIsRefusedBeforeAnythingIsSizedByIt) {
    // Loading only fills the record; the header is first read by the play below, so that is the
    // call to measure.
    int id = mng->loadSnd("rate-max.wav", kWav, 0);
    zuntest::AllocationMeter::Figures figures;
    testing::internal::CaptureStdout();
    int played = 0;
    {
        // The inner scope limits the figures to the play. They are copied out before the meter
        // goes, so the checks below do not run under its hooks.
        zuntest::AllocationMeter meter;
        played = mng->playSnd(id, 0, 0, 1.0f, 0.0f, 0.0f);
        figures = meter.Read();
    }
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(played, 0);
    EXPECT_EQ(Instances(id), 0);
    EXPECT_FALSE(engine->IsReady(*mng->record(id)->m_data));
    EXPECT_LE(figures.largest, static_cast<size_t>(zun::kMaxEmitterBufferBytes));
    // Less than 1 MiB held at once, where a buffer for even one second at the claimed rate would
    // take about 4 GB in 16-bit mono.
    EXPECT_LT(figures.peak, size_t{1} << 20);
    EXPECT_NE(console.find("2147483647 Hz"), std::string::npos) << console;
    // One line per open: the failed play loads once more, so a later play starts afresh.
    EXPECT_EQ(zuntest::ConsoleLines(console), 2u) << console;

    for (int rate : zuntest::SoundPackage::kRates) {
        SCOPED_TRACE(rate);
        int tone = mng->loadSnd(("rate" + std::to_string(rate) + ".wav").c_str(), kWav, 0);
        // The sink keeps recording across tests and rates, so this marks where the samples of this
        // tone begin.
        size_t before = g_sink->Samples().size();
        ASSERT_EQ(mng->playSnd(tone, 0, 0, 1.0f, 0.0f, 0.0f), 1);
        ASSERT_TRUE(zuntest::WaitUntil([&] { return mng->_isDone(tone); }));
        // Both ends of the range below must come from one vector, and the sink may still be
        // growing.
        std::vector<int16_t> heard = g_sink->Samples();
        std::vector<int16_t> part =
            zuntest::TrimSilence(std::vector<int16_t>(heard.begin() + static_cast<long>(before), heard.end()), 2);
        // 2 channels x 44100 / 4 is 22050 samples, or 0.25 s, a little under the 0.3 s made.
        ASSERT_GT(part.size(), 2u * 44100 / 4) << "about 0.3 s of sound";
        // The output is at 44100 Hz whatever the file's rate. A 22050 Hz file played without
        // conversion would come out at 2000 Hz and fail here; 1500 Hz serves as the control.
        double level = zuntest::Goertzel(part, 2, 0, 44100, zuntest::SoundPackage::kRateToneHz);
        double other = zuntest::Goertzel(part, 2, 0, 44100, 1.5 * zuntest::SoundPackage::kRateToneHz);
        // 0.5 of full scale, centred by the 3D placement (x 0.707).
        EXPECT_GT(level, 0.5 * 16384 * 0.707);
        // The level has to pass half of the expected amplitude: 16384 x 0.707 is about 11584, half
        // of it about 5792. The control may reach a twentieth of the level measured.
        EXPECT_LT(other, level / 20);
    }
}

TEST(PureFileTest, SeeksByTheThreeOriginsAndClosesOnce) {
    FILE* memory = tmpfile();
    ASSERT_NE(memory, nullptr);
    std::fputs("0123456789", memory);
    zun::PureFile file(memory);
    // Three back from the end of ten bytes is offset 7, hence the '7'. The seek is also what lets
    // a stream that was just written be read.
    EXPECT_EQ(file.seek(-3, zun::ZUN_SEEK_END), 0);
    char c = 0;
    EXPECT_EQ(file.read(&c, 1, 1), 1);
    EXPECT_EQ(c, '7');
    // The read moved the position to 8, so one further is 9.
    EXPECT_EQ(file.seek(1, zun::ZUN_SEEK_CURRENT), 0);
    EXPECT_EQ(file.tell(), 9);
    EXPECT_EQ(file.seek(2, zun::ZUN_SEEK_BEGIN), 0);
    EXPECT_EQ(file.tell(), 2);
    // An unknown origin is refused with 1, the same value that a second close returns.
    EXPECT_EQ(file.seek(0, static_cast<zun::ZunFileSeekOrigin>(7)), 1);
    // The PureFile closes the stream it was given, so the test must not call fclose on it.
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.close(), 1) << "already closed";
    EXPECT_EQ(file.read(&c, 1, 1), 0);
}

}  // namespace
