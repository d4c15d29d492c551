// Movie sounds: silence without a sound handler, and with a recording handler the SWF
// ADPCM decoding, the formats and rates handed over, StartSound's play and stop, button
// transition sounds and the samples' release.

#include <gtest/gtest.h>

#include "swf/core/ButtonCharacterInstance.h"
#include "swf/core/SoundHandler.h"
#include "swf/core/SoundSample.h"
#include "swf/core/StartSoundTag.h"
#include "swf/vm/EventId.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/RecordingSoundHandler.h"
#include "tests/support/swf/TimelineFixture.h"

using namespace swf;
using namespace testsupport;

namespace {

constexpr int kAdpcm = 1;

// The SWF ADPCM data of packets given as per-channel headers and codes.
struct AdpcmPacket {
    std::vector<std::pair<int, int>> headers;  // initial sample, step index, per channel
    std::vector<int> codes;                    // interleaved, left first
};

// Writes one continuous bit stream without padding between packets. The code width is stored once
// at the front as width minus 2 in two bits, so codeBits must lie from 2 to 5; a width of 4 is
// written as 2.
Bytes adpcm(int codeBits, const std::vector<AdpcmPacket>& packets) {
    SwfBitWriter out;
    out.writeUInt(static_cast<uint32_t>(codeBits - 2), 2);
    for (const AdpcmPacket& packet : packets) {
        // The headers of all channels come before the first code: a signed 16-bit sample and a
        // 6-bit step index, hence indices from 0 to 63.
        for (const auto& header : packet.headers) {
            out.writeSInt(header.first, 16);
            out.writeUInt(static_cast<uint32_t>(header.second), 6);
        }
        for (int code : packet.codes) out.writeUInt(static_cast<uint32_t>(code), codeBits);
    }
    return out.bytes();
}

// TEST_F takes its suite name from a class, so the shared fixture is given the name the tests
// should appear under.
typedef swftest::TimelineFixture SoundTest;

TEST_F(SoundTest, SampleRatesOfTheRateField) {
    EXPECT_EQ(get_sample_rate(0), 5512);
    EXPECT_EQ(get_sample_rate(1), 11025);
    EXPECT_EQ(get_sample_rate(2), 22050);
    EXPECT_EQ(get_sample_rate(3), 44100);
    // Values outside the four defined rates give 0 instead of reading past a table.
    EXPECT_EQ(get_sample_rate(4), 0);
    EXPECT_EQ(get_sample_rate(-1), 0);
}

// Feeds every kind of sound tag used here except streams through loading and button events, and
// expects no sound objects, no playlist entry and no message.
TEST_F(SoundTest, WithoutAHandlerMoviesAreSilentAndSayNothing) {
    // A precondition: a handler left over from another test would make the checks below
    // meaningless.
    ASSERT_EQ(getInstalledSoundHandler(), nullptr);
    ButtonRecordFields up;
    // Sets the four low bits, so the same character is shown in the button's up, over, down and
    // hit states.
    up.states = 0x0F;
    up.characterId = 10;
    SoundInfoFields loops;
    loops.loops = 2;
    PlaceRecord placement;
    placement.characterId = 20;
    smart_ptr<MovieDefImpl> movie = movieOf({
        {kTagDefineSound, defineSoundBody(1, kAdpcm, 3, true, false, 3, adpcm(4, {{{{1000, 0}}, {3, 9}}}))},
        {kTagStartSound, startSoundBody(1, loops)},
        {kTagDefineButton2, defineButton2Body(20, false, {up}, {})},
        {kTagDefineButtonSound, defineButtonSoundBody(20, {{1, loops}, {1, loops}, {1, loops}, {1, loops}})},
        {kTagPlaceObject2, placeObject2Body(placement)},
    });
    // Without a handler the samples are not kept at all, which is why the StartSound after it has
    // nothing to refer to.
    EXPECT_EQ(movie->getSoundSamples().size(), 0);
    // Only the place tag: the StartSound found no sample.
    EXPECT_EQ(movie->getPlaylist(0).size(), 1);

    // The button refers to character 10, which the movie does not define, so it has to be added
    // before the frame creates the button.
    defineBox(movie.get_ptr(), 10);
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    auto* button = dynamic_cast<button_character_instance*>(driver->at(1));
    ASSERT_NE(button, nullptr);
    // Runs through the four transitions that have a sound attached; none may fail or log for want
    // of a sample.
    for (int event : {EventId::ROLL_OVER, EventId::PRESS, EventId::RELEASE, EventId::ROLL_OUT})
        button->onEvent(EventId(event));
    EXPECT_TRUE(m_host.lines().empty());
}

// The header's sample is itself the first output, so three mono samples take two codes. In stereo
// the results alternate left and right.
TEST_F(SoundTest, AdpcmDecodesToTheHandComputedSamples) {
    struct Case {
        const char* what;
        int codeBits;
        bool stereo;
        uint32_t samples;
        std::vector<AdpcmPacket> packets;
        std::vector<int16_t> expected;
    };
    // 4 bits, step 7: +((3*2+1)*7 >> 3) = +6, then -((1*2+1)*7 >> 3) = -2.
    // 5 bits: code 0x10 subtracts (0*2+1)*7 >> 4 = 0; 0x0F adds 31*7 >> 4 = 13.
    // 3 bits stereo: left step 19 adds 7*19 >> 2 = 33; right step 5894 (index 63, the
    // largest a header holds) subtracts 7*5894 >> 2 = 10314, clamped to -32768.
    const std::vector<Case> cases = {
        {"4-bit", 4, false, 3, {{{{1000, 0}}, {0x3, 0x9}}}, {1000, 1006, 1004}},
        {"5-bit sign", 5, false, 3, {{{{500, 0}}, {0x10, 0x0F}}}, {500, 500, 513}},
        {"3-bit stereo", 3, true, 2, {{{{100, 10}, {-32000, 63}}, {0x3, 0x7}}}, {100, -32000, 133, -32768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to exist before the movie is loaded, because sounds are created during loading.
        // Declared first, it is also destroyed last and can still receive the movie's delete
        // requests.
        swftest::RecordingSoundHandler handler;
        smart_ptr<MovieDefImpl> movie =
            movieOf({{kTagDefineSound, defineSoundBody(4, kAdpcm, 2, true, c.stereo, c.samples, adpcm(c.codeBits, c.packets))}});
        ASSERT_EQ(handler.sounds.size(), 1u);
        const swftest::RecordingSoundHandler::Sound& sound = handler.sounds[0];
        EXPECT_EQ(sound.format, SoundHandler::FORMAT_NATIVE16);
        EXPECT_EQ(sound.sampleRate, 22050);
        EXPECT_EQ(sound.stereo, c.stereo);
        // Counts samples per channel: the stereo case declares 2 and yields 4 values.
        EXPECT_EQ(sound.sampleCount, static_cast<int>(c.samples));
        EXPECT_EQ(handler.samples(0), c.expected);
        ASSERT_NE(movie->getSoundSample(4), nullptr);
        // The movie's sample and the handler's sound are tied together by the handle the handler
        // gave out, not by the character id 4.
        EXPECT_EQ(movie->getSoundSample(4)->getSoundHandlerId(), sound.handle);
    }
}

// A packet holds 4096 samples per channel, one in its header and 4095 from codes. Sample 4097
// therefore needs a new packet, here one with a header and no codes.
TEST_F(SoundTest, FullPacketThenOneSamplePacket) {
    // Code 0 with step 7 adds 7 >> 1 = 3 and keeps the index at 0.
    AdpcmPacket full{{{0, 0}}, std::vector<int>(4095, 0)};
    AdpcmPacket single{{{-5, 40}}, {}};
    swftest::RecordingSoundHandler handler;
    smart_ptr<MovieDefImpl> movie =
        movieOf({{kTagDefineSound, defineSoundBody(4, kAdpcm, 0, true, false, 4097, adpcm(2, {full, single}))}});
    ASSERT_EQ(handler.sounds.size(), 1u);
    const std::vector<int16_t> samples = handler.samples(0);
    ASSERT_EQ(samples.size(), 4097u);
    // The values climb by 3 up to 3 * 4095 = 12285, well inside 16 bits, so clamping plays no
    // part.
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(samples[i], 3 * i) << i;
    // The new header restarts the prediction; carrying on from the old packet would give a value
    // near 12285.
    EXPECT_EQ(samples[4096], -5);
    // The sample asks the handler to delete its sound when the movie goes.
    movie = nullptr;
    // 100 is the first handle given out by the recording handler.
    EXPECT_EQ(handler.calls, std::vector<std::string>{"delete 100"});
}

// The sample count comes from the file and may be absurd, so the output is limited by what the
// data can hold and not sized from the declared number.
TEST_F(SoundTest, DeclaredSamplesBeyondTheDataAreCut) {
    swftest::RecordingSoundHandler handler;
    // Two bytes of data hold at most 8 two-bit codes.
    smart_ptr<MovieDefImpl> movie =
        movieOf({{kTagDefineSound, defineSoundBody(4, kAdpcm, 0, true, true, 0xFFFFFFFFu, Bytes{0, 0})}});
    ASSERT_EQ(handler.sounds.size(), 1u);
    // 16 bits / 2 bits per code = 8 codes, shared by two channels, which leaves at most 4 samples
    // each.
    EXPECT_EQ(handler.sounds[0].sampleCount, 4);
    // 4 samples * 2 channels * 2 bytes = 16 bytes.
    EXPECT_EQ(handler.sounds[0].data.size(), 16u);
    EXPECT_TRUE(logged("declares 4294967295 samples, its data codes at most 4"));
}

// Data that is not ADPCM goes on byte for byte. The format number may change on the way: format 3
// becomes the native one when its samples are 16 bits wide and stays 3 when they are 8.
TEST_F(SoundTest, OtherFormatsPassTheirBytes) {
    struct Case {
        int format;
        bool sixteenBits;
        int passed;
    };
    const Case cases[] = {{3, true, SoundHandler::FORMAT_NATIVE16},
                          {3, false, 3},
                          {0, true, 0},
                          {2, false, SoundHandler::FORMAT_MP3}};
    // An odd length that matches no whole number of 16-bit stereo samples, so rounding or
    // conversion would be noticed.
    const Bytes data = {1, 2, 3, 4, 5};
    for (const Case& c : cases) {
        swftest::RecordingSoundHandler handler;
        smart_ptr<MovieDefImpl> movie =
            movieOf({{kTagDefineSound, defineSoundBody(2, c.format, 1, c.sixteenBits, true, 77, data)}});
        ASSERT_EQ(handler.sounds.size(), 1u);
        EXPECT_EQ(handler.sounds[0].format, c.passed) << c.format;
        EXPECT_EQ(handler.sounds[0].data, std::vector<uint8_t>(data.begin(), data.end()));
        // The declared count is passed on as it stands, though five bytes could not hold 77
        // uncompressed stereo samples.
        EXPECT_EQ(handler.sounds[0].sampleCount, 77);
        EXPECT_EQ(handler.sounds[0].sampleRate, 11025);
    }
}

// Follows StartSound from loading, where the sound id is resolved, to the frame, where the tag
// calls the handler.
TEST_F(SoundTest, StartSoundPlaysOrStops) {
    swftest::RecordingSoundHandler handler;
    SoundInfoFields play;
    play.loops = 3;
    play.inPoint = 10;
    play.envelope = std::vector<EnvelopePoint>{{5, 100, 200}};
    SoundInfoFields stop;
    stop.stop = true;
    smart_ptr<MovieDefImpl> movie = movieOf({
        {kTagDefineSound, defineSoundBody(1, 3, 0, true, false, 1, Bytes{0, 0})},
        {kTagStartSound, startSoundBody(1, play)},
        {kTagStartSound, startSoundBody(1, stop)},
        {kTagStartSound, startSoundBody(9, stop)},
    });
    // A sound id is looked up while loading. The tag naming the undefined sound 9 is reported and
    // left out, so two of the three StartSounds reach the playlist.
    EXPECT_TRUE(logged("start_sound_loader: sound_id 9 is not defined\n"));
    ASSERT_EQ(movie->getPlaylist(0).size(), 2);
    auto* first = static_cast<start_sound_tag*>(movie->getPlaylist(0)[0]);
    EXPECT_EQ(first->getLoopCount(), 3);
    ASSERT_EQ(first->getEnvelopes().size(), 1);
    // The third number of an envelope point is the right level; 5 and 100 come before it.
    EXPECT_EQ(first->getEnvelopes()[0].m_rightLevel, 200);

    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    // The tags run in file order and pass the handle 100, not the character id 1, followed by the
    // loop count for a play.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"play 100 3", "stop 100"}));
}

TEST_F(SoundTest, ButtonTransitionsPlayTheirSounds) {
    swftest::RecordingSoundHandler handler;
    ButtonRecordFields up;
    up.states = 0x0F;
    up.characterId = 10;
    SoundInfoFields loops;
    loops.loops = 4;
    SoundInfoFields stop;
    stop.stop = true;
    PlaceRecord placement;
    placement.characterId = 20;
    // The four button sounds are listed by transition: roll out, roll over, press, release. So
    // roll over starts sound 1, press stops it, release has sound id 0 and stays silent, and roll
    // out plays sound 2.
    smart_ptr<MovieDefImpl> movie = movieOf({
        {kTagDefineSound, defineSoundBody(1, 3, 0, true, false, 1, Bytes{0, 0})},
        {kTagDefineSound, defineSoundBody(2, 3, 0, true, false, 1, Bytes{0, 0})},
        {kTagDefineButton2, defineButton2Body(20, false, {up}, {})},
        {kTagDefineButtonSound, defineButtonSoundBody(20, {{2, {}}, {1, loops}, {1, stop}, {0, {}}})},
        {kTagPlaceObject2, placeObject2Body(placement)},
    });
    defineBox(movie.get_ptr(), 10);
    smart_ptr<swftest::TimelineDriver> driver = drive(movie.get_ptr());
    driver->enterFrame(0);
    auto* button = dynamic_cast<button_character_instance*>(driver->at(1));
    ASSERT_NE(button, nullptr);
    button->onEvent(EventId(EventId::ROLL_OVER));
    button->onEvent(EventId(EventId::PRESS));
    button->onEvent(EventId(EventId::RELEASE));
    button->onEvent(EventId(EventId::ROLL_OUT));
    // Sounds 1 and 2 received the handles 100 and 101 in the order of their definition. An empty
    // sound info means a loop count of 0.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"play 100 4", "stop 100", "play 101 0"}));

    // A handler that is not ready is not asked.
    handler.active = false;
    handler.calls.clear();
    button->onEvent(EventId(EventId::ROLL_OVER));
    EXPECT_TRUE(handler.calls.empty());
}

// Loads the same bytes without and with a handler. The stream's sound is created empty by its head
// tag, and the blocks are then appended while the movie loads, without a frame being run.
TEST_F(SoundTest, StreamSoundGoesToTheHandler) {
    // SoundStreamHead: playback byte, MP3 at 22 kHz stereo, 576 samples a block, latency.
    const Bytes head = {0x00, 0x2B, 0x40, 0x02, 0x10, 0x00};
    const Bytes block = {0x40, 0x02, 0x00, 0x00, 0xFF, 0xFB, 0x90};
    SwfWriter writer;
    writer.setFrameCount(2);
    writer.addTag(18, head);
    writer.addShowFrame();
    // The first block follows the first ShowFrame, so the stream begins in frame 1, counted from
    // 0.
    writer.addTag(19, block);
    writer.addShowFrame();
    writer.addTag(19, block);
    writer.addEnd();
    {
        // Without a handler no stream sound exists, and -1 says so. The scope releases this movie
        // before the handler is installed.
        smart_ptr<MovieDefImpl> silent = load(writer.fws());
        EXPECT_EQ(silent->getStreamSoundId(), -1);
    }
    swftest::RecordingSoundHandler handler;
    smart_ptr<MovieDefImpl> movie = load(writer.fws());
    ASSERT_EQ(handler.sounds.size(), 1u);
    EXPECT_TRUE(handler.sounds[0].data.empty());
    EXPECT_EQ(handler.sounds[0].sampleCount, 576);
    EXPECT_EQ(handler.sounds[0].format, SoundHandler::FORMAT_MP3);
    EXPECT_EQ(handler.sounds[0].sampleRate, 22050);
    EXPECT_TRUE(handler.sounds[0].stereo);
    EXPECT_EQ(movie->getStreamSoundId(), 100);
    EXPECT_EQ(movie->getStreamSoundFirstFrame(), 1);
    // The MP3 block header (samples, seek) stays behind; the frame data goes on.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"append 100 3", "append 100 3"}));
}

// The sound is created with the handler before the sprite turns it away, so the refused sample
// must be released or the handler would keep it.
TEST_F(SoundTest, SpritesRefuseSoundsAndFreeThem) {
    swftest::RecordingSoundHandler handler;
    const Bytes tags = spriteTags({{kTagDefineSound, defineSoundBody(3, 3, 0, true, false, 1, Bytes{0, 0})},
                                   {kTagShowFrame, {}},
                                   {kTagEnd, {}}});
    smart_ptr<MovieDefImpl> movie = movieOf({{kTagDefineSprite, defineSpriteBody(1, 1, tags)}});
    EXPECT_TRUE(logged("add sam appears in sprite tags!\n"));
    // The movie is still alive here, so the delete comes from the refusal and not from the movie's
    // own end.
    EXPECT_EQ(handler.calls, std::vector<std::string>{"delete 100"});
}

}  // namespace
