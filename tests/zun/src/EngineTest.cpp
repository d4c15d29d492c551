// The internal engine's passes over the real mixer and a recording track: group and
// master gains, counted suspension, sources released with their emitters, asynchronous
// loads, the order of emitter handles, transport fades, a sound that ends, pause and
// resume, and moving the play cursor.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/zun/src/EngineFixture.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DataObj.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/DecoderStbVorbis.h"
#include "zun/src/StreamInterface.h"

namespace {

using zun::DataHandle;
using zun::EmitterHandle;
using zun::EmitterObj;
using zuntest::EngineFixture;

constexpr int kWav = zun::DecoderInterface::TYPE_WAV;
// A mask has one bit per group, so group 2 is the value 4 and a mask can name several groups at
// once.
constexpr uint32_t kGroup2 = 1u << 2;

class EngineTest : public EngineFixture {
protected:
    // A playing emitter of a fresh stereo signal in group 2, after its first pass (of dt).
    EmitterHandle PlayingEmitter(DataHandle& source, float fade = 0.0f, double seconds = 2.0, float dt = 0.033f) {
        // The source goes back through the reference so that the caller holds its handle; a source
        // whose last handle goes does not outlive its emitters for long.
        source = Load(Signal("tone.wav", 2, 44100, seconds), kWav, 2);
        EmitterHandle emitter = engine->CreateEmitter(source, 0, nullptr);
        engine->Play(emitter, false, fade);
        // This pass already uses up dt of the fade: with a fade of 0.5 s and a dt of 0.1 the voice
        // stands at 0.2 on return.
        Pass(dt);
        return emitter;
    }
};

TEST_F(EngineTest, GroupGainsClampAndReachTheirTargetOnTheFirstPass) {
    struct Case {
        const char* what;
        uint32_t mask;
        float gain;
        float group2;
        float group3;
    };
    const Case cases[] = {
        {"group 2 to a half", kGroup2, 0.5f, 0.5f, 1.0f},
        {"an empty mask changes nothing", 0, 0.25f, 1.0f, 1.0f},
        {"above 1 is 1", kGroup2 | (1u << 3), 2.0f, 1.0f, 1.0f},
        {"below 0 is 0", 1u << 3, -1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts both groups back to 1 before each case, and the pass lets their current gains
        // follow. Otherwise a case would start from what the previous one left.
        engine->SetGroupGain(kGroup2 | (1u << 3), 1.0f, 0.0f);
        Pass();
        engine->SetGroupGain(c.mask, c.gain, 0.0f);
        EXPECT_FLOAT_EQ(engine->GetGroupGain(2), c.group2) << "the target at once";
        // One millisecond is enough, because a change with no fade time arrives on the next pass
        // however short that is. GetGroupGain gives the target, GetGroupGainModifier the gain now
        // in force.
        Pass(0.001f);
        EXPECT_FLOAT_EQ(engine->GetGroupGainModifier(2), c.group2);
        EXPECT_FLOAT_EQ(engine->GetGroupGainModifier(3), c.group3);
    }
    // Groups run from 0 to 31; a number outside reads as 0 and not as full gain.
    EXPECT_FLOAT_EQ(engine->GetGroupGain(32), 0.0f);
    EXPECT_FLOAT_EQ(engine->GetGroupGain(-1), 0.0f);

    // An emitter gets group × master; a long pass advances a fade by 0.1 s only.
    DataHandle source;
    EmitterHandle emitter = PlayingEmitter(source);
    engine->SetGroupGain(kGroup2, 0.5f, 0.0f);
    engine->SetMasterGain(0.5f, 0.0f);
    Pass();
    EXPECT_NEAR(Voice(emitter)->GetGain(), 0.25f, 1.0f / 16384);
    engine->SetMasterGain(1.0f, 0.0f);
    engine->SetGroupGain(kGroup2, 0.0f, 1.0f);
    Pass(0.5f);
    // The fade leads from 0.5 to 0 in 1 s. The pass claims 0.5 s but counts as 0.1 s, so the gain
    // is 0.5 x 0.9 = 0.45; counted in full it would be 0.25.
    EXPECT_NEAR(engine->GetGroupGainModifier(2), 0.45f, 1e-4);
}

TEST_F(EngineTest, SuspensionIsCountedAndHoldsBothPasses) {
    DataHandle source;
    EmitterHandle emitter = PlayingEmitter(source);
    // The sink has already seen the play call that started the output, so later counts are
    // compared with this snapshot and not with zero.
    zuntest::RecordingSink::Counts before = sink.GetCounts();

    engine->Suspend();
    engine->Suspend();
    EXPECT_TRUE(engine->IsSuspended());
    EXPECT_EQ(sink.GetCounts().pauses, before.pauses + 1) << "only the first reaches the driver";

    // Nothing moves while suspended: a new emitter stays pending, a fade stands still.
    EmitterHandle second = engine->CreateEmitter(source, 0, nullptr);
    engine->SetGain(emitter, 0.0f, 1.0f);
    float gain = Voice(emitter)->GetGain();
    Passes(5);
    // Exact equality is right here: no pass may touch the value, so there is no rounding to allow
    // for.
    EXPECT_EQ(Voice(emitter)->GetGain(), gain);
    EXPECT_EQ(Emitter(second)->GetState(), EmitterObj::STATE_IDLE);

    engine->Resume();
    EXPECT_TRUE(engine->IsSuspended()) << "two suspensions need two resumptions";
    // The first Resume only lowers the count; the driver hears nothing until the count reaches
    // zero.
    EXPECT_EQ(sink.GetCounts().plays, before.plays);
    engine->Resume();
    EXPECT_FALSE(engine->IsSuspended());
    EXPECT_EQ(sink.GetCounts().plays, before.plays + 1);
    engine->Resume();
    EXPECT_FALSE(engine->IsSuspended()) << "a third is harmless";
    // The third call must not push the count below zero or reach the driver, or a later Suspend
    // would no longer match its Resume.
    EXPECT_EQ(sink.GetCounts().plays, before.plays + 1);
    Pass();
    EXPECT_LT(Voice(emitter)->GetGain(), gain) << "the fade goes on";
}

TEST_F(EngineTest, AReleasedSourceTakesItsEmittersWithIt) {
    DataHandle source;
    EmitterHandle first = PlayingEmitter(source);
    EmitterHandle second = engine->CreateEmitter(source, 0, nullptr);
    engine->Play(second, true, 0.0f);
    Pass();
    ASSERT_EQ(driver->LiveVoices(), 2);

    // Releasing only marks the source. From here it refuses new emitters, giving a handle with id
    // -1, while the object and its emitters stay until the source pass.
    engine->ReleaseDatasource(source);
    EXPECT_FALSE(engine->IsReady(source)) << "dying until the next source pass";
    EXPECT_EQ(engine->CreateEmitter(source, 0, nullptr).GetId(), -1);
    // Only the source pass runs, which shows that it removes the emitters and their voices itself,
    // without waiting for an emitter pass.
    engine->UpdateSources();
    EXPECT_FALSE(engine->IsValid(source));
    EXPECT_FALSE(engine->IsValid(first));
    EXPECT_FALSE(engine->IsValid(second));
    EXPECT_EQ(driver->LiveVoices(), 0);
    EXPECT_TRUE(engine->IsDone(first) == false && engine->GetStatus(second) == 0) << "stale handles find nothing";

    // The last handle of a source without emitters going destroys it at the next pass.
    zun::DataHandle other = Load(Signal("other.wav", 1, 22050, 0.2), kWav);
    ASSERT_TRUE(engine->IsReady(other));
    zun::DataHandle copy = other;
    // The id is kept as a plain number, since another handle would keep the source alive and spoil
    // the check at the end.
    int64_t id = other.GetId();
    // Assigning an empty handle drops this reference. The copy still holds one, so the first pass
    // must spare the source, and only the pass after the copy has gone may destroy it.
    other = zun::DataHandle();
    engine->UpdateSources();
    EXPECT_TRUE(engine->IsValid(copy)) << "a copy still names it";
    copy = zun::DataHandle();
    engine->UpdateSources();
    zun::DataHandle sources[4];
    int count = engine->GetAllDataSources(sources, 4);
    for (int i = 0; i < count; ++i) EXPECT_NE(sources[i].GetId(), id);
}

TEST_F(EngineTest, AsynchronousLoadsFinishInTheSourcePass) {
    std::string path = Signal("async.wav", 2, 22050, 0.3);
    struct Case {
        const char* what;
        int flags;
        int streamType;
        int decoderType;
    };
    // The source may end up different from what was asked for: the last two cases move to stream
    // type 0, and the last one also swaps the WAV decoder for the raw one, because the file has
    // been decoded beforehand.
    const Case cases[] = {
        {"opened", 0x10000, 1, kWav},
        {"read into memory", 0x10001, 0, kWav},
        {"decoded to raw PCM", 0x10002, 0, zun::DecoderInterface::TYPE_RAW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataHandle source = engine->LoadDataSourceAsync(1, const_cast<char*>(path.c_str()), kWav, nullptr, 0, c.flags);
        // The handle is valid at once but not ready. Until the source pass has done the loading,
        // emitters are refused and the duration reads 0.
        ASSERT_TRUE(engine->IsValid(source));
        EXPECT_FALSE(engine->IsReady(source));
        EXPECT_EQ(engine->CreateEmitter(source, 0, nullptr).GetId(), -1) << "not while loading";
        EXPECT_FLOAT_EQ(engine->GetDuration(source), 0.0f);
        engine->UpdateSources();
        ASSERT_TRUE(engine->IsReady(source));
        EXPECT_NEAR(engine->GetDuration(source), 0.3f, 0.001f);
        zun::DataObj* object = nullptr;
        {
            // The access is needed only for the lookup. The pointer stays good afterwards because
            // the test holds the source's handle and makes the passes itself.
            zun::ReadAccess access(engine->m_dataAccess);
            object = static_cast<zun::DataObj*>(engine->GetDataObject(source));
        }
        EXPECT_EQ(object->GetStreamType(), c.streamType);
        EXPECT_EQ(object->GetDecoderType(), c.decoderType);
        // An emitter opened on the engine thread plays it.
        EmitterHandle emitter = engine->CreateEmitterAsync(source, 0, nullptr);
        ASSERT_TRUE(engine->IsValid(emitter));
        EXPECT_FALSE(engine->IsReady(emitter));
        // Play comes before the emitter is open. The request is kept, and the one pass below opens
        // the emitter, starts it and uploads its first data.
        engine->Play(emitter, false, 0.0f);
        Pass();
        EXPECT_TRUE(engine->IsReady(emitter));
        EXPECT_EQ(engine->GetStatus(emitter), EmitterObj::STATUS_PLAYING);
        EXPECT_GT(Voice(emitter)->UploadedBytes(), 0);
    }
    // A file that is no sound fails in the pass.
    testsupport::writeFile(dir.file("junk.wav"), std::string(4000, 'x'));
    std::string junk = dir.file("junk.wav");
    DataHandle failed = engine->LoadDataSourceAsync(1, const_cast<char*>(junk.c_str()), kWav, nullptr, 0, 0x10000);
    engine->UpdateSources();
    // A failed source stays valid but does not become ready, so its owner can still ask about it.
    // It is removed by the pass after its last handle has gone.
    EXPECT_TRUE(engine->IsValid(failed));
    EXPECT_FALSE(engine->IsReady(failed));
    EXPECT_EQ(engine->CreateEmitter(failed, 0, nullptr).GetId(), -1);
    int64_t id = failed.GetId();
    failed = DataHandle();
    engine->UpdateSources();
    DataHandle sources[8];
    int count = engine->GetAllDataSources(sources, 8);
    for (int i = 0; i < count; ++i) EXPECT_NE(sources[i].GetId(), id) << "gone with its handle";
}

TEST_F(EngineTest, EmitterHandlesListActiveEmittersFirstThenPendingOnes) {
    DataHandle source = Load(Signal("tone.wav", 1, 22050, 0.5), kWav);
    std::vector<int64_t> active, pending;
    std::vector<EmitterHandle> keep;
    for (int i = 0; i < 5; ++i) keep.push_back(engine->CreateEmitter(source, 0, nullptr));
    // The pass makes the first five emitters active. The seven created after it stay pending,
    // since no further pass runs.
    Pass();
    for (int i = 0; i < 7; ++i) keep.push_back(engine->CreateEmitter(source, 0, nullptr));
    EmitterHandle handles[10];
    // Ten places for twelve emitters: the five active ones and the first five pending ones, each
    // group in the order of creation.
    ASSERT_EQ(engine->GetEmitterHandles(source, handles, 10), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(handles[i].GetId(), keep[static_cast<size_t>(i)].GetId()) << i;
    EXPECT_EQ(engine->GetEmitterHandles(source, handles, 3), 3);
    // Each listed handle is one more reference.
    EXPECT_EQ(Emitter(keep[0])->GetRefCount(), 2);
}

TEST_F(EngineTest, PlayFadesInLinearlyAndAShorterStopWins) {
    DataHandle source;
    EmitterHandle emitter = PlayingEmitter(source, 0.5f, 5.0, 0.1f);
    EXPECT_EQ(engine->GetStatus(emitter), EmitterObj::STATUS_FADING_IN);
    std::vector<float> rise = {Voice(emitter)->GetGain()};
    for (int i = 0; i < 4; ++i) {
        Pass(0.1f);
        rise.push_back(Voice(emitter)->GetGain());
    }
    // A fade of 0.5 s in steps of 0.1 s climbs by 0.2 per pass: 0.2, 0.4, 0.6, 0.8, 1.0. The first
    // value comes from the pass inside PlayingEmitter.
    for (size_t i = 0; i < rise.size(); ++i) EXPECT_NEAR(rise[i], 0.2f * (i + 1), 2.0f / 16384) << i;
    Pass(0.1f);
    EXPECT_EQ(engine->GetStatus(emitter), EmitterObj::STATUS_PLAYING);

    // Two seconds down from 1 is 0.05 per pass, hence 0.95 and then 0.90.
    engine->Stop(emitter, 2.0f);
    Pass(0.1f);
    EXPECT_EQ(engine->GetStatus(emitter), EmitterObj::STATUS_FADING_OUT);
    EXPECT_NEAR(Voice(emitter)->GetGain(), 0.95f, 2.0f / 16384);
    // Had the 3 s fade been taken up from 0.95, the next value would be about 0.918 and not 0.90.
    engine->Stop(emitter, 3.0f);
    Pass(0.1f);
    EXPECT_NEAR(Voice(emitter)->GetGain(), 0.90f, 2.0f / 16384) << "a longer fade changes nothing";
    // The shorter fade starts from the current 0.90 and reaches zero in two passes: 0.45, then 0.
    engine->Stop(emitter, 0.2f);
    Pass(0.1f);
    EXPECT_NEAR(Voice(emitter)->GetGain(), 0.45f, 2.0f / 16384) << "from where the fade was, in 0.2 s";
    Pass(0.1f);
    EXPECT_NEAR(Voice(emitter)->GetGain(), 0.0f, 2.0f / 16384);
    // Reaching gain zero is not yet the stop; the extra passes let the engine stop the voice and
    // rewind it.
    Passes(2, 0.1f);
    EXPECT_EQ(Voice(emitter)->GetState(), zun::EmitterObj::STATE_IDLE) << "stopped, and rewound for a new play";
    EXPECT_TRUE(engine->IsDone(emitter));

    // Stop(0) stops at the next pass.
    engine->Play(emitter, false, 0.0f);
    Pass();
    ASSERT_EQ(engine->GetStatus(emitter), EmitterObj::STATUS_PLAYING);
    engine->Stop(emitter, 0.0f);
    Pass();
    EXPECT_EQ(engine->GetStatus(emitter), EmitterObj::STATUS_STOPPED);
}

TEST_F(EngineTest, ASoundThatEndsIsDoneAndGoesOnceUnreferenced) {
    std::string path = Signal("short.wav", 2, 44100, 0.3);
    std::vector<int16_t> expected = zuntest::SoxDecode(path);
    DataHandle source = Load(path, kWav);
    EmitterHandle emitter = engine->CreateEmitter(source, 0, nullptr);
    engine->Play(emitter, false, 0.0f);
    // Two quarter-second buffers carry it; the writer mixes as it goes.
    for (int i = 0; i < 30 && !engine->IsDone(emitter); ++i) {
        Pass();
        Mix(2);
    }
    EXPECT_TRUE(engine->IsDone(emitter));
    EXPECT_FALSE(engine->IsPlaying(emitter));
    EXPECT_EQ(EmitterCount(), 1) << "a handle still names it";

    std::vector<int16_t> heard = zuntest::TrimSilence(Heard(), 2);
    std::vector<int16_t> signal = zuntest::TrimSilence(expected, 2);
    // The last 132 frames, 264 samples, are left out because the voice fades its end. The check
    // also guards the loop below, which indexes heard by the length of signal.
    ASSERT_GE(heard.size(), signal.size() - 2 * 132);
    size_t mismatches = 0;
    // Differences are added up instead of being checked one by one, so a failure reports one
    // number and not thousands of lines.
    for (size_t i = 0; i + 2 * 132 < signal.size(); ++i) mismatches += heard[i] != signal[i];
    EXPECT_EQ(mismatches, 0u) << "at gain 1 the voice passes the PCM as it is";

    // Being done is not enough for removal; the emitter goes at the next pass once no handle names
    // it.
    emitter = EmitterHandle();
    Pass();
    EXPECT_EQ(EmitterCount(), 0);
    EXPECT_EQ(driver->LiveVoices(), 0);
    EXPECT_TRUE(engine->IsReady(source)) << "the source stays while its handle does";
}

TEST_F(EngineTest, PauseHoldsTheVoiceAndResumeClimbsFromWhereThePauseLeftIt) {
    DataHandle source;
    EmitterHandle emitter = PlayingEmitter(source, 0.0f, 5.0);
    Pass(0.1f);
    engine->Pause(emitter, 1.0f);
    Passes(5, 0.1f);
    // Five passes of 0.1 s in a pause fade of 1 s bring the gain from 1 to 0.5. The voice is still
    // fading and has not yet been paused.
    float left = Voice(emitter)->GetGain();
    EXPECT_NEAR(left, 0.5f, 2.0f / 16384);
    EXPECT_EQ(engine->GetStatus(emitter), EmitterObj::STATUS_FADING_OUT);
    engine->Resume(emitter, 1.0f);
    Pass(0.1f);
    // The way left is 0.5, and a tenth of it is 0.05. A resume that always started from silence
    // would give 0.1 here.
    EXPECT_NEAR(Voice(emitter)->GetGain(), 0.55f, 2.0f / 16384) << "up from 0.5, by a tenth of the way per 0.1 s";

    engine->Pause(emitter, 0.0f);
    Passes(2);
    EXPECT_EQ(Voice(emitter)->GetState(), EmitterObj::STATE_PAUSED);
    EXPECT_EQ(engine->GetStatus(emitter), EmitterObj::STATUS_PAUSED);
    EXPECT_TRUE(engine->IsAlive(emitter));
    // Three passes offer data and three periods are mixed; an unchanged count shows that the
    // paused voice neither plays its queue nor takes more.
    long uploaded = Voice(emitter)->UploadedBytes();
    Passes(3);
    Mix(3);
    EXPECT_EQ(Voice(emitter)->UploadedBytes(), uploaded) << "a paused voice takes nothing";
    // This pause was completed, so the fade starts from 0 and one pass of 0.1 s gives 0.1.
    engine->Resume(emitter, 1.0f);
    Pass(0.1f);
    EXPECT_EQ(Voice(emitter)->GetState(), EmitterObj::STATE_PLAYING);
    EXPECT_NEAR(Voice(emitter)->GetGain(), 0.1f, 2.0f / 16384) << "up from silence";
}

TEST_F(EngineTest, SetPlayCursorMovesDecoderAndVoiceTogether) {
    std::string path = Signal("long.wav", 2, 44100, 2.0);
    std::vector<int16_t> pcm = zuntest::SoxDecode(path);
    DataHandle source = Load(path, kWav);
    EmitterHandle emitter = engine->CreateEmitter(source, 0, nullptr);
    ASSERT_TRUE(engine->SetPlayCursor(emitter, 1.5f));
    // 1.5 s x 44100 frames x 4 bytes = 264600. The offset is right before anything has been
    // played, so the seek itself has moved the voice.
    EXPECT_EQ(Voice(emitter)->GetByteOffset(), 1.5 * 44100 * 4);
    engine->Play(emitter, false, 0.0f);
    Pass();
    Mix(4);
    // What is heard begins at frame 66150 of the file.
    std::vector<int16_t> heard = zuntest::TrimSilence(Heard(), 2);
    // Four periods were mixed and three are required, which leaves room for silence trimmed from
    // the recording.
    ASSERT_GE(heard.size(), 2u * 3 * 882);
    // Frames are doubled into stereo samples. The file has 88200 frames, so 22050 remain after the
    // start, more than the 3528 that four periods can hold.
    std::vector<int16_t> from(pcm.begin() + 66150 * 2, pcm.begin() + 66150 * 2 + static_cast<long>(heard.size()));
    EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + 2000), std::vector<int16_t>(from.begin(), from.begin() + 2000));
    // Four periods add 0.08 s, so about 1.58 is expected; the wide tolerance leaves room for data
    // already queued but not yet heard.
    EXPECT_NEAR(engine->GetPlayCursor(emitter), 1.5f + 4 * 882 / 44100.0f, 0.3f);

    // Ogg Vorbis seeks only to the start: refused, nothing moves, one log line.
    std::string ogg = dir.file("tone.ogg");
    ASSERT_TRUE(zuntest::Run("oggenc -Q -o " + zuntest::Quote(ogg) + " " + zuntest::Quote(path)));
    DataHandle vorbis = Load(ogg, zun::DecoderInterface::TYPE_VORBIS);
    EmitterHandle playing = engine->CreateEmitter(vorbis, 0, nullptr);
    engine->Play(playing, false, 0.0f);
    Pass();
    Mix(2);
    // Offset and uploads are noted while the sound is playing, so that the refused seek can be
    // shown to have left both alone.
    int offset = Voice(playing)->GetByteOffset();
    long uploaded = Voice(playing)->UploadedBytes();
    ASSERT_GT(offset, 0);
    testing::internal::CaptureStdout();
    // The decoder has to be asked before the voice is touched: resetting the voice first would
    // lose its queue although the position cannot change.
    EXPECT_FALSE(engine->SetPlayCursor(playing, 1.5f));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cannot seek to 1.500 s"), std::string::npos) << log;
    EXPECT_EQ(Voice(playing)->GetByteOffset(), offset);
    EXPECT_EQ(Voice(playing)->UploadedBytes(), uploaded) << "the voice kept its queue";
    EXPECT_EQ(Voice(playing)->Resets(), 0);
    EXPECT_TRUE(engine->SetPlayCursor(playing, 0.0f)) << "the start can be reached";
    EXPECT_EQ(Voice(playing)->GetByteOffset(), 0);
}

}  // namespace
