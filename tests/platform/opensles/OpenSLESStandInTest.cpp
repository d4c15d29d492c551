// The OpenSL ES stand-in on its own: the routes and requests it refuses, and a player's
// queue, thread, callback and capture file under the gated pace.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/opensles/OpenSLES.h"
#include "platform/opensles/OpenSLESStandIn.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

using opensles::Pace;

// An engine and a realized output mix, destroyed at the end of the scope.
struct Route {
    // The calls that must fail are part of the check: an engine gives out interfaces only once
    // realized. Expectations are used because googletest's fatal assertions cannot return from a
    // constructor.
    Route() {
        EXPECT_EQ(slCreateEngine(&engineObject, 0, nullptr, 0, nullptr, nullptr), SL_RESULT_SUCCESS);
        EXPECT_EQ((*engineObject)->GetInterface(engineObject, SL_IID_ENGINE, &engine), SL_RESULT_PRECONDITIONS_VIOLATED)
            << "interfaces come after realizing";
        // SL_BOOLEAN_TRUE asks for asynchronous realizing. The refusal leaves the object as it
        // was, so the synchronous call that follows still succeeds.
        EXPECT_EQ((*engineObject)->Realize(engineObject, SL_BOOLEAN_TRUE), SL_RESULT_FEATURE_UNSUPPORTED);
        EXPECT_EQ((*engineObject)->Realize(engineObject, SL_BOOLEAN_FALSE), SL_RESULT_SUCCESS);
        EXPECT_EQ((*engineObject)->GetInterface(engineObject, SL_IID_ENGINE, &engine), SL_RESULT_SUCCESS);
        EXPECT_EQ((*engine)->CreateOutputMix(engine, &mix, 0, nullptr, nullptr), SL_RESULT_SUCCESS);
        EXPECT_EQ((*mix)->Realize(mix, SL_BOOLEAN_FALSE), SL_RESULT_SUCCESS);
    }
    // The mix was made by the engine and goes before it. Players made through this route must
    // already have been destroyed by the test.
    ~Route() {
        (*mix)->Destroy(mix);
        (*engineObject)->Destroy(engineObject);
    }

    // A player of the format over a queue of buffers buffers; null when refused.
    SLObjectItf Player(SLDataFormat_PCM pcm, SLuint32 buffers = 2, SLObjectItf to = nullptr,
                       SLInterfaceID extra = nullptr, SLresult* result = nullptr) {
        // These descriptors live in this call's frame, so the player must not refer to them after
        // CreateAudioPlayer has returned.
        SLDataLocator_BufferQueue queue = {SL_DATALOCATOR_BUFFERQUEUE, buffers};
        SLDataSource source = {&queue, &pcm};
        SLDataLocator_OutputMix out = {SL_DATALOCATOR_OUTPUTMIX, to ? to : mix};
        SLDataSink sink = {&out, nullptr};
        SLInterfaceID ids[] = {SL_IID_BUFFERQUEUE, extra};
        SLboolean required[] = {SL_BOOLEAN_TRUE, SL_BOOLEAN_TRUE};
        SLObjectItf player = nullptr;
        // The second interface is counted only when extra is given; otherwise its null slot is not
        // looked at.
        SLresult got = (*engine)->CreateAudioPlayer(engine, &player, &source, &sink, extra ? 2 : 1, ids, required);
        if (result) *result = got;
        return got == SL_RESULT_SUCCESS ? player : nullptr;
    }

    SLObjectItf engineObject = nullptr;
    SLEngineItf engine = nullptr;
    SLObjectItf mix = nullptr;
};

// OpenSL ES gives sample rates in millihertz, so 8000000 is 8000 Hz. A mask of 0 picks the
// speakers for one or two channels; three channels need a mask of their own, such as the 7 in the
// refusal test.
SLDataFormat_PCM Pcm(SLuint32 channels, SLuint32 bits = 16, SLuint32 mask = 0) {
    if (mask == 0) mask = channels == 2 ? (SL_SPEAKER_FRONT_LEFT | SL_SPEAKER_FRONT_RIGHT) : SL_SPEAKER_FRONT_LEFT;
    return {SL_DATAFORMAT_PCM, channels, 8000000, bits, bits, mask, SL_BYTEORDER_LITTLEENDIAN};
}

TEST(OpenSLESStandIn, RefusesRoutesAndRequestsItCannotPlay) {
    opensles::ResetCounters();
    {
        Route route;
        // Never realized, so it can serve as the unusable sink in one of the cases. It still
        // counts as a created mix.
        SLObjectItf unrealized = nullptr;
        ASSERT_EQ((*route.engine)->CreateOutputMix(route.engine, &unrealized, 0, nullptr, nullptr), SL_RESULT_SUCCESS);
        const SLInterfaceID_ other = {"other"};
        SLDataFormat_PCM bigEndian = Pcm(2);
        bigEndian.endianness = 2;
        // Each case departs from a playable request in one point, so the refusal can be put down
        // to what.
        struct Case {
            const char* what;
            SLDataFormat_PCM pcm;
            SLuint32 buffers;
            SLObjectItf mix;
            SLInterfaceID extra;
        };
        const Case cases[] = {
            {"three channels", Pcm(3, 16, 7), 2, nullptr, nullptr},
            {"24-bit samples", Pcm(2, 24), 2, nullptr, nullptr},
            {"a stereo mask on mono", Pcm(1, 16, SL_SPEAKER_FRONT_LEFT | SL_SPEAKER_FRONT_RIGHT), 2, nullptr, nullptr},
            {"big-endian samples", bigEndian, 2, nullptr, nullptr},
            {"an empty queue", Pcm(2), 0, nullptr, nullptr},
            {"a mix not realized", Pcm(2), 2, unrealized, nullptr},
            {"an interface it lacks", Pcm(2), 2, nullptr, &other},
        };
        for (const Case& c : cases) {
            SLresult result = SL_RESULT_SUCCESS;
            EXPECT_EQ(route.Player(c.pcm, c.buffers, c.mix, c.extra, &result), nullptr) << c.what;
            EXPECT_NE(result, SL_RESULT_SUCCESS) << c.what;
        }
        (*unrealized)->Destroy(unrealized);
    }
    // Read after the inner scope has ended, so what Route's destructor destroys is included. The
    // two mixes are the route's own and the unrealized one; the refused requests count as no
    // player at all.
    opensles::Counters c = opensles::GetCounters();
    EXPECT_EQ(c.playersCreated, 0);
    EXPECT_EQ(c.mixesCreated, 2);
    EXPECT_EQ(c.mixesDestroyed, 2);
    EXPECT_EQ(c.enginesDestroyed, 1);
}

// Filled on the player's thread without a lock. The test reads it only after waiting for the
// callback and then for idleness.
struct Calls {
    std::vector<SLuint32> counts;
    std::thread::id thread;
};

// Asks for the queue's state from inside the callback, so the player must not be holding a lock
// that GetState needs while it calls this.
void NoteCall(SLBufferQueueItf queue, void* context) {
    auto* calls = static_cast<Calls*>(context);
    SLBufferQueueState state = {0, 0};
    (*queue)->GetState(queue, &state);
    calls->counts.push_back(state.count);
    calls->thread = std::this_thread::get_id();
}

TEST(OpenSLESStandIn, APlayerPlaysItsQueueInOrderIntoTheCaptureFile) {
    testsupport::TempDir dir;
    std::string capture = dir.file("played.wav");
    // Set before the player exists and unset after it is destroyed, so players of other tests do
    // not write to this file.
    setenv("GAMECORE_OPENSLES_WAV", capture.c_str(), 1);
    // Under this pace a buffer plays only on a permit from Grant, so the number played does not
    // depend on timing.
    opensles::SetPace(Pace::kGated);
    opensles::ResetCounters();
    Calls calls;
    {
        Route route;
        SLObjectItf player = route.Player(Pcm(1));
        ASSERT_NE(player, nullptr);
        ASSERT_EQ((*player)->Realize(player, SL_BOOLEAN_FALSE), SL_RESULT_SUCCESS);
        SLPlayItf play = nullptr;
        SLBufferQueueItf queue = nullptr;
        ASSERT_EQ((*player)->GetInterface(player, SL_IID_PLAY, &play), SL_RESULT_SUCCESS);
        ASSERT_EQ((*player)->GetInterface(player, SL_IID_BUFFERQUEUE, &queue), SL_RESULT_SUCCESS);
        ASSERT_EQ((*queue)->RegisterCallback(queue, &NoteCall, &calls), SL_RESULT_SUCCESS);

        // Each buffer has 80 mono samples of 2 bytes, so 160 bytes or 10 ms at 8000 Hz. The
        // distinct values show which buffer got into the capture.
        std::vector<int16_t> first(80, 1000), second(80, -1000), third(80, 7);
        EXPECT_EQ((*queue)->Enqueue(queue, first.data(), 160), SL_RESULT_SUCCESS);
        // A mono frame is 2 bytes and 159 is odd. The refused buffer takes no place in the queue,
        // so the next call still fits.
        EXPECT_EQ((*queue)->Enqueue(queue, second.data(), 159), SL_RESULT_PARAMETER_INVALID) << "half a frame";
        EXPECT_EQ((*queue)->Enqueue(queue, second.data(), 160), SL_RESULT_SUCCESS);
        // The queue was created for two buffers and both places are taken.
        EXPECT_EQ((*queue)->Enqueue(queue, third.data(), 160), SL_RESULT_BUFFER_INSUFFICIENT);

        // Nothing plays before the play state says so, permits or not.
        opensles::Grant(1);
        // The permit given while stopped is not lost: no other Grant follows, yet one buffer plays
        // once the state changes to playing.
        ASSERT_TRUE(opensles::WaitUntilIdle());
        EXPECT_EQ(opensles::GetCounters().buffersPlayed, 0);
        ASSERT_EQ((*play)->SetPlayState(play, SL_PLAYSTATE_PLAYING), SL_RESULT_SUCCESS);
        // The first wait sees the callback happen, the second lets the player's thread come to
        // rest before calls is read. With the one permit spent, the second buffer stays queued.
        ASSERT_TRUE(opensles::WaitForCallbacks(1));
        ASSERT_TRUE(opensles::WaitUntilIdle());
        // The callback comes after the played buffer is taken off, so it sees 1 and not 2.
        EXPECT_EQ(calls.counts, std::vector<SLuint32>{1}) << "the played buffer has left the queue";
        EXPECT_NE(calls.thread, std::this_thread::get_id());

        // Stopping drops the queued buffer without a callback.
        ASSERT_EQ((*play)->SetPlayState(play, SL_PLAYSTATE_STOPPED), SL_RESULT_SUCCESS);
        // Filled with 9s so that the values checked below must come from GetState.
        SLBufferQueueState state = {9, 9};
        ASSERT_EQ((*queue)->GetState(queue, &state), SL_RESULT_SUCCESS);
        EXPECT_EQ(state.count, 0u);
        // One buffer was played. Dropping the other neither advances the index nor sets it back.
        EXPECT_EQ(state.playIndex, 1u);
        (*player)->Destroy(player);
    }
    unsetenv("GAMECORE_OPENSLES_WAV");
    opensles::SetPace(Pace::kRealTime);
    opensles::Counters c = opensles::GetCounters();
    EXPECT_EQ(c.callbacks, 1);
    // Two Enqueue calls failed above, but only one of them is counted here.
    EXPECT_EQ(c.enqueuesRefused, 1);
    EXPECT_EQ(c.mostQueued, 2);
    EXPECT_EQ(c.playersDestroyed, 1);
    using Kind = opensles::ObjectKind;
    // The player is destroyed inside the scope, and Route's destructor then takes the mix and the
    // engine, so objects go before the ones they depend on.
    EXPECT_EQ(opensles::DestroyedInOrder(), (std::vector<Kind>{Kind::kPlayer, Kind::kOutputMix, Kind::kEngine}));

    std::vector<uint8_t> wav = testsupport::readFile(capture);
    // 44 bytes of header and the one buffer that played. The buffer dropped by stopping leaves no
    // trace in the file.
    ASSERT_EQ(wav.size(), 44u + 160u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(wav[22], 1) << "mono";
    // WAV fields are little-endian. The rate has four bytes, but 8000 fits in the lower two, just
    // as the data size of 160 fits in the single byte checked next.
    EXPECT_EQ(wav[24] | wav[25] << 8, 8000);
    EXPECT_EQ(wav[40], 160);
    EXPECT_EQ(wav[44] | wav[45] << 8, 1000) << "the first buffer, as it was given";
}

}  // namespace
