// The engine's side of interactive music, with a decoder of type 4 made here: a state
// change taken by the cursor switches it under the emitter's mutex, and the next pass
// drops the voice's queued audio and rewinds the cursor by exactly what was dropped; a
// refused change, a name too long for its field, or a source of another kind changes
// nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/zun/src/EngineFixture.h"
#include "zun/src/DataObj.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/Mutex.h"
#include "zun/src/StreamMemoryBuffer.h"

namespace {

using zun::EmitterHandle;
using zuntest::EngineFixture;

// What the cursors of the test decoder were asked.
struct Script {
    std::vector<std::string> asked;     // IsStateChangeValid
    std::vector<std::string> switched;  // SetInteractiveMusicState
    std::vector<bool> switchedUnderMutex;
    std::vector<int> rewinds;
    int resets = 0;
    // Well above the 132300 bytes the tests queue, so by default the limit never holds a drop
    // back; a test sets it to 0 for a cursor that cannot step back.
    int rewindLimit = 1 << 20;
    // The mutex that must be held when the cursor switches.
    zun::Mutex* emitterMutex = nullptr;
};
// Global because the engine creates the cursors itself, through the factory; SetUp puts a fresh
// one in place for each test.
Script g_script;

// Endless 16-bit stereo at 44100 Hz: each frame holds its own index.
class MusicCursor : public zun::DecoderCursorInterface {
public:
    MusicCursor(zun::DecoderInterface* decoder, zun::StreamCursorInterface* stream)
        : DecoderCursorInterface(decoder, stream) {
        // Two 16-bit channels make 4 bytes a frame, so a quarter second is 11025 frames or 44100
        // bytes, the unit the tests below count in.
        m_track.m_channels = 2;
        m_track.m_sampleRate = 44100;
        m_track.m_bitsPerSample = 16;
        m_track.m_sampleCount = 44100 * 60;
    }
    int Decode(void* out, int bytes) override {
        auto* samples = static_cast<int16_t*>(out);
        // The stored sample is cut to 16 bits and wraps after frame 32767, while m_frame counts
        // on; position checks therefore use m_frame. Only whole frames are written: a request for
        // 10 bytes yields 2 frames and returns 8.
        for (int i = 0; i < bytes / 4; ++i, ++m_frame) samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(m_frame);
        return bytes / 4 * 4;
    }
    bool HasData() override { return true; }
    void Reset() override {
        m_frame = 0;
        ++g_script.resets;
    }
    int GetRewindLimit() override { return g_script.rewindLimit; }
    void Rewind(int bytes) override {
        g_script.rewinds.push_back(bytes);
        // Nothing stops m_frame from going below zero, so the caller may rewind by no more than
        // was decoded.
        m_frame -= bytes / 4;
    }
    int Seek(unsigned) override { return 0; }
    bool IsStateChangeValid(const char* name) override {
        // Building the string needs a non-null name, so the engine has to turn null away before it
        // asks the cursor.
        g_script.asked.push_back(name);
        return std::strcmp(name, "nowhere") != 0;
    }
    void SetInteractiveMusicState(const char* name) override {
        g_script.switched.push_back(name);
        // The test runs on one thread, so a TryLock that fails means the engine itself holds the
        // mutex around this call. Without a mutex to probe, the switch is recorded as not held.
        bool held = g_script.emitterMutex && !g_script.emitterMutex->TryLock();
        // A probe that succeeded has taken the lock and must give it back, or the emitter would
        // stay locked.
        if (g_script.emitterMutex && !held) g_script.emitterMutex->Unlock();
        g_script.switchedUnderMutex.push_back(held);
    }

    long m_frame = 0;
};

class MusicDecoder : public zun::DecoderInterface {
public:
    zun::DecoderCursorInterface* CreateNewCursor(zun::StreamCursorInterface* stream) override {
        return new MusicCursor(this, stream);
    }
    void DestroyCursor(zun::DecoderCursorInterface* cursor) override { delete cursor; }
    // The reported type, not the id the factory is registered under, marks the source as native
    // music.
    int GetType() override { return TYPE_NATIVE; }
    void* GetParam() override { return nullptr; }
};

zun::DecoderInterface* MusicDecoderFactory(void*) { return new MusicDecoder(); }

class InteractiveMusicSeamTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Done before the source is loaded, so that whatever cursors do from then on is counted
        // from zero.
        g_script = Script();
        int type = engine->RegisterDecoderType(MusicDecoderFactory);
        ASSERT_GT(type, 5);
        zun::StreamMemoryBufferParams memory;
        // The content doesn't matter: MusicCursor makes up its samples and never reads the stream.
        memory.m_buffer = m_bytes;
        memory.m_size = sizeof m_bytes;
        memory.m_copy = 1;
        source = engine->LoadDataSource(0, &memory, type, nullptr, 1);
        ASSERT_TRUE(engine->IsReady(source));
    }
    void TearDown() override {
        // The pointer reaches into an emitter, so it is cleared before the base teardown and
        // cannot dangle into the next test.
        g_script.emitterMutex = nullptr;
        EngineFixture::TearDown();
    }

    EmitterHandle Music() {
        EmitterHandle emitter = engine->CreateEmitter(source, 0, nullptr);
        // Must be set before the first state change, or the probe has nothing to try. Only the
        // emitter made last is watched.
        g_script.emitterMutex = &Emitter(emitter)->GetMutex();
        return emitter;
    }

    unsigned char m_bytes[16] = {};
    zun::DataHandle source;
};

TEST_F(InteractiveMusicSeamTest, ATakenChangeDropsWhatIsQueuedAndRewindsByWhatWasDropped) {
    EmitterHandle music = Music();
    engine->Play(music, true, 0.0f);
    // Each pass uploads one buffer, and nothing is mixed in between, so the bytes uploaded are
    // also the bytes still queued.
    Passes(3);
    long queued = Voice(music)->UploadedBytes();
    ASSERT_EQ(queued, 3 * 44100) << "three quarter-second buffers wait in the voice";

    ASSERT_TRUE(engine->SetInteractiveMusicState(music, "battle"));
    EXPECT_EQ(g_script.switched, (std::vector<std::string>{"battle"}));
    EXPECT_EQ(g_script.switchedUnderMutex, (std::vector<bool>{true}));
    EXPECT_TRUE(g_script.rewinds.empty()) << "the drop waits for the engine thread";

    Pass();
    std::vector<zuntest::TappedVoice::Drop> drops = Voice(music)->Drops();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].limit, g_script.rewindLimit);
    // More than one whole buffer goes, which frees at least one slot for the same pass to refill.
    EXPECT_GT(drops[0].bytesFreed, 44100) << "all but what the next mixes need";
    EXPECT_LT(drops[0].bytesFreed, queued);
    EXPECT_EQ(g_script.rewinds, (std::vector<int>{drops[0].bytesFreed}));

    // The cursor decodes on from where the voice's queue now ends.
    auto* cursor = static_cast<MusicCursor*>(Emitter(music)->GetDecoderCursor());
    // UploadedBytes keeps growing and is not reduced by a drop. If 100000 of the 132300 bytes were
    // dropped, 8075 frames would stay, and after a refill of 11025 the cursor would stand at frame
    // 19100.
    long keptFrames = (queued - drops[0].bytesFreed) / 4;
    long refilled = (Voice(music)->UploadedBytes() - queued) / 4;
    EXPECT_EQ(refilled, 11025) << "one buffer decoded in the state's new place";
    EXPECT_EQ(cursor->m_frame, keptFrames + refilled);

    // A cursor that cannot step back leaves the queue alone.
    g_script.rewindLimit = 0;
    // The switch itself still succeeds; the voice is asked to drop with a limit of 0, frees
    // nothing, and Rewind is not called at all.
    ASSERT_TRUE(engine->SetInteractiveMusicState(music, "calm"));
    Pass();
    EXPECT_EQ(Voice(music)->Drops().back().bytesFreed, 0);
    EXPECT_EQ(g_script.rewinds.size(), 1u);
}

TEST_F(InteractiveMusicSeamTest, ARefusedChangeOrAnOverlongNameDoesNothing) {
    EmitterHandle music = Music();
    engine->Play(music, true, 0.0f);
    Passes(3);

    EXPECT_FALSE(engine->SetInteractiveMusicState(music, "nowhere"));
    EXPECT_EQ(g_script.asked, (std::vector<std::string>{"nowhere"}));
    // The two sides of the boundary: 33 characters still fit, 34 do not.
    std::string longest(33, 's');
    std::string overlong(34, 's');
    EXPECT_FALSE(engine->SetInteractiveMusicState(music, overlong.c_str()));
    EXPECT_FALSE(engine->SetInteractiveMusicState(music, nullptr));
    EXPECT_EQ(g_script.asked.size(), 1u) << "the cursor never hears of a name beyond its field";
    // A pass is needed here because a drop would only show once the engine thread has run.
    Pass();
    EXPECT_TRUE(g_script.switched.empty());
    EXPECT_TRUE(Voice(music)->Drops().empty());
    EXPECT_TRUE(g_script.rewinds.empty());

    EXPECT_TRUE(engine->SetInteractiveMusicState(music, longest.c_str()));
    EXPECT_EQ(g_script.switched, (std::vector<std::string>{longest}));
    // Native music has no play cursor.
    EXPECT_FALSE(engine->SetPlayCursor(music, 1.0f));

    // Only native music takes states.
    zun::DataHandle wav = Load(Signal("tone.wav", 2, 44100, 0.5), zun::DecoderInterface::TYPE_WAV);
    EmitterHandle effect = engine->CreateEmitter(wav, 0, nullptr);
    EXPECT_FALSE(engine->SetInteractiveMusicState(effect, "battle"));
    // The two are "nowhere" and the 33-character name.
    EXPECT_EQ(g_script.asked.size(), 2u);
}

TEST_F(InteractiveMusicSeamTest, AChangeBeforeTheFirstPlayStartsOverInTheNewState) {
    EmitterHandle music = Music();
    ASSERT_TRUE(engine->SetInteractiveMusicState(music, "intro"));
    // Taken as a baseline, since the cursor may have been reset before the first play.
    int resets = g_script.resets;
    engine->Play(music, true, 0.0f);
    Pass();
    EXPECT_EQ(g_script.resets, resets + 1) << "the cursor went back to the start";
    // The first entry comes from the call itself, the second from the pass that starts playback:
    // after the reset the state has to be set again, or the music would begin in its default one.
    EXPECT_EQ(g_script.switched, (std::vector<std::string>{"intro", "intro"})) << "and was given the state again";
    EXPECT_TRUE(Voice(music)->Drops().empty());
    EXPECT_EQ(Voice(music)->Resets(), 1);
    EXPECT_EQ(engine->GetStatus(music), zun::EmitterObj::STATUS_PLAYING);
}

}  // namespace
