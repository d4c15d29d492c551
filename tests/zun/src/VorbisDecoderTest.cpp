// Ogg Vorbis decoding through stb_vorbis, against oggdec's decode of oggenc's files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderStbVorbis.h"
#include "zun/src/DecoderStbVorbisCursor.h"
#include "zun/src/StreamCFile.h"
#include "zun/src/VorbisSetupCheck.h"

namespace {

// Base of the Vorbis tests that need a real encoded file. gtest builds a new fixture for each
// test, so every test works in a temporary directory object of its own.
class VorbisTest : public ::testing::Test {
protected:
    // Writes a generated 44100 Hz signal as WAV and lets oggenc turn it into the .ogg whose path
    // is returned. The checks are EXPECT because ASSERT macros need a void function, so after a
    // failed step the test still runs on with this path.
    std::string Encode(const std::string& name, int channels) {
        std::string source = m_dir.file(name + ".wav");
        std::string path = m_dir.file(name + ".ogg");
        EXPECT_TRUE(zuntest::MakeSignal(source, channels, 44100, 1.5));
        EXPECT_TRUE(zuntest::Run("oggenc -Q -q 5 -o " + zuntest::Quote(path) + " " + zuntest::Quote(source)));
        return path;
    }

    testsupport::TempDir m_dir;
};

// The parameter is the channel count, which also goes into the file name: "tone1" or "tone2".
class VorbisMatchesOggdec : public VorbisTest, public ::testing::WithParamInterface<int> {};

TEST_P(VorbisMatchesOggdec, SameLengthAndCorrelated) {
    int channels = GetParam();
    std::string path = Encode("tone" + std::to_string(channels), channels);
    std::string decoded = m_dir.file("ref.raw");
    // The options ask for headerless, signed, little-endian 16-bit samples, the plain form that
    // ReadS16 is used on here.
    ASSERT_TRUE(zuntest::Run("oggdec -Q -R -b 16 -e 0 -s 1 -o " + zuntest::Quote(decoded) + " " + zuntest::Quote(path)));
    std::vector<int16_t> reference = zuntest::ReadS16(decoded);

    // Requests of 3000 bytes are 1500 mono or 750 stereo frames, so the result is pieced together
    // from many calls.
    zuntest::Decoded ours = zuntest::DecodeFile(path, zun::DecoderStbVorbisFactory, nullptr, 3000);
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.track.m_channels, channels);
    EXPECT_EQ(ours.track.m_sampleRate, 44100);
    EXPECT_EQ(ours.track.m_bitsPerSample, 16);
    // m_sampleCount counts frames, while the vectors hold interleaved samples: 1000 stereo frames
    // are 2000 entries.
    EXPECT_EQ(static_cast<size_t>(ours.track.m_sampleCount) * channels, reference.size());
    ASSERT_EQ(ours.samples.size(), reference.size());
    // Two Vorbis decoders may round differently on the way to 16 bits, so the samples are compared
    // by correlation and not for equality.
    EXPECT_GT(zuntest::Correlation(ours.samples, reference), 0.999);
}

INSTANTIATE_TEST_SUITE_P(Oggenc, VorbisMatchesOggdec, ::testing::Values(1, 2));

TEST_F(VorbisTest, SeeksOnlyToTheStartAndEndsCleanly) {
    std::string path = Encode("seek", 2);
    std::unique_ptr<zun::StreamInterface> stream(zun::StreamCFileFactory(const_cast<char*>(path.c_str())));
    zun::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    std::unique_ptr<zun::DecoderInterface> decoder(zun::DecoderStbVorbisFactory(nullptr));
    // static_cast checks nothing at run time; it holds only as long as this factory's decoder
    // creates cursors of exactly this type.
    auto* cursor = static_cast<zun::DecoderStbVorbisCursor*>(decoder->CreateNewCursor(streamCursor));
    int total = cursor->GetTrackParams().m_sampleCount;

    std::vector<int16_t> first(2000);
    // 4000 bytes are 2000 samples, or 1000 stereo frames, which is the position expected after the
    // refused seek.
    ASSERT_EQ(cursor->Decode(first.data(), 4000), 4000);
    EXPECT_EQ(cursor->Seek(1), -1);
    EXPECT_EQ(cursor->GetPosition(), 1000) << "a refused seek leaves the position";
    ASSERT_EQ(cursor->Seek(0), 0);
    // Decoding the same stretch again after the rewind must give identical samples; state left
    // over from the first pass would show up here.
    std::vector<int16_t> again(2000);
    ASSERT_EQ(cursor->Decode(again.data(), 4000), 4000);
    EXPECT_EQ(again, first);

    // Without looping: the last frames come normally, then no data, then 0 with the end
    // latched.
    std::vector<int16_t> buffer(8192);
    // Starts at 1000 because the decode after Seek(0) has already consumed that many frames.
    int frames = 1000;
    while (cursor->HasData()) {
        int got = cursor->Decode(buffer.data(), 16384);
        // A call that gives nothing while HasData is true would keep this loop running forever, so
        // it ends the test.
        ASSERT_GT(got, 0);
        // A stereo frame of 16-bit samples takes 4 bytes.
        frames += got / 4;
    }
    EXPECT_EQ(frames, total);
    EXPECT_EQ(cursor->Decode(buffer.data(), 16384), 0);
    EXPECT_FALSE(cursor->HasData());

    // The decoder's cursor reads through the stream's cursor, so it goes first, and each is handed
    // back to the object that created it.
    decoder->DestroyCursor(cursor);
    stream->DestroyCursor(streamCursor);
}

TEST_F(VorbisTest, LoopingGoesOnFromTheStart) {
    std::string path = Encode("loop", 1);
    std::unique_ptr<zun::StreamInterface> stream(zun::StreamCFileFactory(const_cast<char*>(path.c_str())));
    zun::StreamCursorInterface* streamCursor = stream->CreateNewCursor();
    std::unique_ptr<zun::DecoderInterface> decoder(zun::DecoderStbVorbisFactory(nullptr));
    zun::DecoderCursorInterface* cursor = decoder->CreateNewCursor(streamCursor);
    int total = cursor->GetTrackParams().m_sampleCount;
    cursor->SetLoop(true);
    std::vector<int16_t> buffer(4096);
    long frames = 0;
    // The bound of 200 calls makes a decoder that stops delivering fail the test instead of
    // hanging it.
    for (int i = 0; i < 200 && frames < 3L * total; ++i) {
        ASSERT_TRUE(cursor->HasData());
        frames += cursor->Decode(buffer.data(), 8192) / 2;
    }
    // The last call may run past the third full length, so the count can exceed it.
    EXPECT_GE(frames, 3L * total);
    decoder->DestroyCursor(cursor);
    stream->DestroyCursor(streamCursor);
}

TEST(VorbisRefused, NotVorbisGivesNoChannels) {
    // Every byte is the letter O, so the "OggS" page mark appears nowhere.
    std::vector<uint8_t> bytes(5000, 0x4F);
    zuntest::Decoded result = zuntest::DecodeBytes(bytes, zun::DecoderStbVorbisFactory);
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.track.m_sampleRate, 0);
    EXPECT_EQ(result.track.m_sampleCount, 0);
    EXPECT_TRUE(result.samples.empty());
}

}  // namespace

namespace {

// Returns the Vorbis setup header, which follows the identification and comment headers. The
// result is empty if the file ends before it, and cut short if the file ends within it.
std::vector<uint8_t> SetupPacket(const std::vector<uint8_t>& file) {
    // The third packet of the first pages, put together from their segments.
    std::vector<std::vector<uint8_t>> packets(1);
    size_t at = 0;
    // An Ogg page starts with 27 fixed bytes, the last being the number of segment sizes that
    // follow. A finished packet opens a new empty one, so a fourth element means that the third is
    // complete.
    while (at + 27 <= file.size() && packets.size() < 4 && std::memcmp(&file[at], "OggS", 4) == 0) {
        size_t segments = file[at + 26], body = at + 27 + segments;
        for (size_t s = 0; s < segments && body <= file.size(); ++s) {
            size_t n = file[at + 27 + s];
            // The end is clipped to the file, so a truncated last segment is not read past the
            // buffer.
            packets.back().insert(packets.back().end(), file.begin() + body, file.begin() + std::min(file.size(), body + n));
            body += n;
            // A segment of 255 bytes means that the packet goes on, possibly on the next page; a
            // shorter one ends it. A packet of 600 bytes is stored as 255, 255 and 90, one of 255
            // bytes as 255 and 0.
            if (n < 255) packets.emplace_back();
        }
        at = body;
    }
    return packets.size() > 2 ? packets[2] : std::vector<uint8_t>();
}

}  // namespace

TEST(VorbisSetup, CodebooksAskingForMoreThanTheFileHoldsAreRefusedBeforeTheLibraryBuildsThem) {
    // Two 2.4 KB files whose codebooks declare millions of entries.
    for (const char* name : {"ogg-slow-codebook.ogg", "ogg-slow-2.ogg"}) {
        SCOPED_TRACE(name);
        std::string path = testsupport::sourceDir() + "/tests/zun/src/fuzz/vorbis_corpus/" + name;
        std::vector<uint8_t> file = testsupport::readFile(path);
        ASSERT_GT(file.size(), 2000u);
        std::vector<uint8_t> setup = SetupPacket(file);
        // Makes sure that a large setup packet was really found, so that the refusal below is not
        // just the answer to an empty or tiny one.
        ASSERT_GT(setup.size(), 2000u);
        EXPECT_FALSE(zun::VorbisSetupPacketFits(setup.data(), static_cast<uint32_t>(setup.size())));
        // The same file through the whole decoder: the refusal must also reach the caller, as a
        // track of 0 channels.
        zuntest::Decoded result = zuntest::DecodeFile(path, zun::DecoderStbVorbisFactory);
        EXPECT_FALSE(result.opened);
        EXPECT_EQ(result.track.m_channels, 0);
    }
}

// The counterpart of the refusal test: setup packets from oggenc's lowest quality, -1, up to its
// highest, 10, must pass.
TEST(VorbisSetup, EncodedFilesOfEveryQualityPassTheCheck) {
    testsupport::TempDir dir;
    struct Case {
        int channels, rate;
        const char* quality;
    } cases[] = {{1, 8000, "-1"}, {1, 22050, "3"}, {2, 44100, "0"}, {2, 44100, "10"}, {2, 48000, "6"}};
    for (const Case& c : cases) {
        std::string name = std::to_string(c.channels) + "_" + std::to_string(c.rate) + "_" + c.quality;
        SCOPED_TRACE(name);
        std::string wav = dir.file(name + ".wav"), ogg = dir.file(name + ".ogg");
        ASSERT_TRUE(zuntest::MakeSignal(wav, c.channels, c.rate, 0.2));
        ASSERT_TRUE(zuntest::Run("oggenc -Q -q " + std::string(c.quality) + " -o " + zuntest::Quote(ogg) + " " +
                                 zuntest::Quote(wav)));
        std::vector<uint8_t> setup = SetupPacket(testsupport::readFile(ogg));
        // Without a packet the check below would judge nothing, so a failed extraction is reported
        // here.
        ASSERT_FALSE(setup.empty());
        EXPECT_TRUE(zun::VorbisSetupPacketFits(setup.data(), static_cast<uint32_t>(setup.size())));
        zuntest::Decoded result = zuntest::DecodeFile(ogg, zun::DecoderStbVorbisFactory);
        EXPECT_TRUE(result.opened);
        EXPECT_EQ(result.track.m_channels, c.channels);
    }
}
