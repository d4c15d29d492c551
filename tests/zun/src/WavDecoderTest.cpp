// WAV decoding: sox's files decoded bit-exactly, the counting and seeking rules of the
// readers, the chunk layouts sox never writes, and refused formats.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DecoderMSWav.h"
#include "zun/src/DecoderMSWavCursor.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZunMSWavBlockSubDecoder.h"

using zuntest::Decoded;
using zuntest::WavWriter;

namespace {

// A WAV decoder's cursor over bytes held in memory.
class MemoryWav : public zuntest::MemoryCursor {
public:
    // Hands the bytes to the base class together with the WAV factory. Through the base, ->
    // reaches the decoder's cursor, and Take(n) asks for n frames and returns them as interleaved
    // samples.
    explicit MemoryWav(std::vector<uint8_t> bytes) : MemoryCursor(std::move(bytes), zun::DecoderMSWavFactory) {}
};

// Gives samples whose value tells their place: frame i of channel c is (start + i) * 7 + c * 1000,
// so stereo begins 0, 1000, 7, 1007. Large values wrap to 16 bits: start 5000 begins at 35000,
// stored as -30536.
std::vector<int16_t> Ramp(int frames, int channels, int start = 0) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) samples.push_back(static_cast<int16_t>((start + i) * 7 + c * 1000));
    }
    return samples;
}

using zuntest::Slice;
using Chunks = zuntest::WavChunks;

Chunks SplitChunks(const std::vector<uint8_t>& file) { return zuntest::SplitWavChunks(file); }

// Base of the tests that decode files written by sox; sources and results lie in a temporary
// directory.
class SoxFixture : public ::testing::Test {
protected:
    // A sweep over noise, so the ADPCM coders have work to do.
    std::string MakeWav(const std::string& name, int channels, int rate, const std::string& encoding) {
        std::string source = m_dir.file(name + ".src.wav");
        std::string path = m_dir.file(name);
        EXPECT_TRUE(zuntest::MakeSignal(source, channels, rate, 1.3));
        // The encoding stands unquoted since it holds several options, and before the output path
        // because sox applies format options to the file that follows them.
        EXPECT_TRUE(zuntest::Run("sox " + zuntest::Quote(source) + " " + encoding + " " + zuntest::Quote(path)));
        return path;
    }

    testsupport::TempDir m_dir;
};

// One encoding to compare with sox. The name becomes part of the file name and of the test name,
// so it must be unique and made of letters, digits and underscores. requestBytes is the size asked
// of each decode call.
struct SoxCase {
    const char* name;
    const char* encoding;
    int channels;
    int rate;
    int requestBytes;
};

// gtest finds this by argument lookup when it prints a parameter; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const SoxCase& c, std::ostream* os) { *os << c.name; }

class WavMatchesSox : public SoxFixture, public ::testing::WithParamInterface<SoxCase> {};

TEST_P(WavMatchesSox, DecodesBitExactly) {
    const SoxCase& c = GetParam();
    std::string path = MakeWav(std::string(c.name) + ".wav", c.channels, c.rate, c.encoding);
    // The reference is sox's own decode of the file it has just written, so both decoders start
    // from the same encoded bytes.
    std::vector<int16_t> reference = zuntest::SoxDecode(path);
    ASSERT_FALSE(reference.empty());

    // The request sizes differ on purpose from whole frames in places: 333 bytes of 16-bit stereo
    // are 83 frames and one byte over.
    Decoded ours = zuntest::DecodeFile(path, zun::DecoderMSWavFactory, nullptr, c.requestBytes);
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.track.m_channels, c.channels);
    EXPECT_EQ(ours.track.m_sampleRate, c.rate);
    EXPECT_EQ(ours.track.m_bitsPerSample, 16);
    ASSERT_EQ(ours.samples.size(), static_cast<size_t>(ours.track.m_sampleCount) * c.channels);
    // sox decodes ADPCM files to whole blocks; the fact chunk counts the real samples.
    ASSERT_LE(ours.samples.size(), reference.size());
    // Only the part counted by the track is compared; what sox has beyond it is the filling of the
    // last block.
    EXPECT_EQ(ours.samples, Slice(reference, 0, ours.samples.size()));
}

// The last argument names each test after its case, as in
// Sox/WavMatchesSox.DecodesBitExactly/ima_mono, instead of after its index.
INSTANTIATE_TEST_SUITE_P(Sox, WavMatchesSox,
                         ::testing::Values(SoxCase{"pcm_mono", "-e signed-integer -b 16", 1, 22050, 4096},
                                           SoxCase{"pcm_stereo", "-e signed-integer -b 16", 2, 44100, 333},
                                           SoxCase{"ima_mono", "-e ima-adpcm", 1, 22050, 4096},
                                           SoxCase{"ima_stereo", "-e ima-adpcm", 2, 44100, 1000},
                                           SoxCase{"ms_mono", "-e ms-adpcm", 1, 22050, 777},
                                           SoxCase{"ms_stereo", "-e ms-adpcm", 2, 44100, 4096}),
                         [](const ::testing::TestParamInfo<SoxCase>& info) { return std::string(info.param.name); });

// The parameter is the sox encoding option, so both ADPCM readers go through the same test.
class AdpcmLoop : public SoxFixture, public ::testing::WithParamInterface<const char*> {};

// A looping reader that reaches the end goes on from frame 0 within the same call.
TEST_P(AdpcmLoop, ContinuesFromTheStartWithinOneCall) {
    std::string path = MakeWav("loop.wav", 2, 22050, GetParam());
    std::vector<int16_t> reference = zuntest::SoxDecode(path);
    MemoryWav wav(testsupport::readFile(path));
    int total = wav->GetTrackParams().m_sampleCount;
    // Guards the numbers below: both the seek to total - 10 and the 90 frames read after the wrap
    // need a long enough file.
    ASSERT_GT(total, 1000);
    ASSERT_EQ(wav->Seek(static_cast<unsigned>(total - 10)), 0);
    wav->SetLoop(true);
    // Of these 100 frames, 10 are left before the end and 90 come from the start, which makes 20
    // and 180 stereo samples.
    std::vector<int16_t> got = wav.Take(100);
    ASSERT_EQ(got.size(), 200u);
    // The place is computed from the track's count and not from the reference's length, since
    // sox's decode may be longer. A reader that looped only after the filling of the last block
    // would fail the next comparison.
    EXPECT_EQ(Slice(got, 0, 20), Slice(reference, static_cast<size_t>(total - 10) * 2, 20));
    EXPECT_EQ(Slice(got, 20, 180), Slice(reference, 0, 180));
}

INSTANTIATE_TEST_SUITE_P(Sox, AdpcmLoop, ::testing::Values("-e ima-adpcm", "-e ms-adpcm"));

// The two ADPCM readers differ here: past the end, the IMA one accepts the seek and is then out of
// data, while the MS one refuses it.
TEST_F(SoxFixture, SeeksPastTheEnd) {
    MemoryWav ima(testsupport::readFile(MakeWav("ima.wav", 1, 22050, "-e ima-adpcm")));
    unsigned total = static_cast<unsigned>(ima->GetTrackParams().m_sampleCount);
    // IMA moves to the end.
    EXPECT_EQ(ima->Seek(total + 5000), 0);
    EXPECT_FALSE(ima->HasData());
    EXPECT_TRUE(ima.Take(100).empty());

    MemoryWav ms(testsupport::readFile(MakeWav("ms.wav", 1, 22050, "-e ms-adpcm")));
    total = static_cast<unsigned>(ms->GetTrackParams().m_sampleCount);
    EXPECT_EQ(ms->Seek(total + 5000), -1);
    // The frame count itself is already out of range for the MS reader; the last frame it accepts
    // is total - 1.
    EXPECT_EQ(ms->Seek(total), -1);
    EXPECT_EQ(ms->Seek(total - 1), 0);
    // Looping wraps instead.
    ms->SetLoop(true);
    // With looping on, a target past the end is accepted; only the return value is checked here.
    EXPECT_EQ(ms->Seek(total + 5), 0);
}

TEST_F(SoxFixture, SeekLandsOnTheFrame) {
    std::string path = MakeWav("ims.wav", 2, 44100, "-e ima-adpcm");
    std::vector<int16_t> reference = zuntest::SoxDecode(path);
    MemoryWav wav(testsupport::readFile(path));
    // With 505 frames in a block, 504, 505 and 506 are the last frame of the first block and the
    // first two of the second. Frame 12345 lies far inside the file.
    for (unsigned frame : {0u, 1u, 504u, 505u, 506u, 12345u}) {
        ASSERT_EQ(wav->Seek(frame), 0);
        // Frame numbers become sample indices by doubling, so 20 stereo frames are 40 samples from
        // frame * 2.
        EXPECT_EQ(wav.Take(20), Slice(reference, frame * 2, 40)) << frame;
    }
}

// The fmt extension is read where the fmt chunk lies, not at a fixed file offset.
TEST_F(SoxFixture, MsExtensionFollowsTheFmtChunk) {
    std::string path = MakeWav("msx.wav", 2, 22050, "-e ms-adpcm");
    std::vector<int16_t> reference = zuntest::SoxDecode(path);
    // The chunks are taken apart so that the same fmt, fact and data bytes can be written again in
    // another layout.
    Chunks chunks = SplitChunks(testsupport::readFile(path));
    std::vector<uint8_t> moved = WavWriter()
                                     .Chunk("JUNK", std::vector<uint8_t>(21, 0x55))
                                     .Chunk("fmt ", chunks.fmt)
                                     .Chunk("fact", chunks.fact)
                                     .Data(chunks.data)
                                     .Bytes();
    // The JUNK chunk moves the fmt chunk 30 bytes further on: 8 bytes of header, 21 of content and
    // the pad byte for its odd size.
    Decoded ours = zuntest::DecodeBytes(moved, zun::DecoderMSWavFactory);
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.samples, Slice(reference, 0, ours.samples.size()));
}

// A block whose predictor index lies beyond the file's coefficients uses the last pair.
TEST_F(SoxFixture, MsPredictorBeyondTheCoefficientsIsClamped) {
    Chunks chunks = SplitChunks(testsupport::readFile(MakeWav("msp.wav", 1, 22050, "-e ms-adpcm")));
    // The number of coefficient pairs is a little-endian 16-bit value at byte 20 of the fmt chunk,
    // behind the 18 bytes of the basic format and the samples per block.
    int coefficients = chunks.fmt[20] | (chunks.fmt[21] << 8);
    // The comparison below uses index 6 as the last pair, which is right only for 7 pairs.
    ASSERT_EQ(coefficients, 7);
    auto build = [&](uint8_t predictor) {
        // Each build changes a fresh copy. In a mono MS ADPCM file the first byte of a block is
        // its predictor index, so only the first block is altered.
        std::vector<uint8_t> data = chunks.data;
        data[0] = predictor;
        return WavWriter().Chunk("fmt ", chunks.fmt).Chunk("fact", chunks.fact).Data(data).Bytes();
    };
    Decoded beyond = zuntest::DecodeBytes(build(200), zun::DecoderMSWavFactory);
    Decoded last = zuntest::DecodeBytes(build(6), zun::DecoderMSWavFactory);
    ASSERT_TRUE(beyond.opened);
    // Index 200 must decode exactly like index 6.
    EXPECT_EQ(beyond.samples, last.samples);
}

// Counting rules of the IMA reader: samples per block from the block align, total from
// the fact chunk.
TEST(WavCounting, ImaBlocksAndFact) {
    struct Case {
        int channels;
        int blockAlign;
    };
    // Each channel has a 4-byte header that already holds one sample, then two samples per byte.
    // Mono: (256 - 4) * 2 + 1 = 505. Stereo: (512 - 8) * 2 / 2 + 1 = 505.
    for (Case c : {Case{1, 256}, Case{2, 512}}) {
        std::vector<uint8_t> block(static_cast<size_t>(c.blockAlign), 0x11);
        // The extension is its size, 2, followed by the samples per block, 0x01F9 = 505, both
        // little-endian.
        std::vector<uint8_t> ext = {2, 0, 0xF9, 0x01};
        // The fact chunk promises 100000 frames but the data holds a single block, so reading has
        // to stop where the data ends.
        MemoryWav wav(WavWriter().Fmt(17, static_cast<uint16_t>(c.channels), 22050, static_cast<uint16_t>(c.blockAlign), 4, ext)
                          .Fact(100000)
                          .Data(block)
                          .Bytes());
        ASSERT_EQ(wav->GetTrackParams().m_channels, c.channels);
        // dynamic_cast gives null if the cursor chose another kind of sub-decoder, which the next
        // check reports before the pointer is used.
        auto* reader = dynamic_cast<zun::ZunMSWavBlockSubDecoder*>(
            static_cast<zun::DecoderMSWavCursor*>(wav.Cursor())->GetSubDecoder());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetSamplesPerBlock(), 505u);
        EXPECT_EQ(wav.Take(2000).size(), 505u * c.channels) << "one block gives its 505 frames";
    }

    // Without a fact chunk there is nothing to play.
    MemoryWav noFact(
        WavWriter().Fmt(17, 1, 22050, 256, 4, {2, 0, 0xF9, 0x01}).Data(std::vector<uint8_t>(256, 0x11)).Bytes());
    // The format itself is accepted, so the channel count is set; only the length is 0. A refused
    // file reports 0 channels instead.
    EXPECT_EQ(noFact->GetTrackParams().m_channels, 1);
    EXPECT_EQ(noFact->GetTrackParams().m_sampleCount, 0);
    EXPECT_FALSE(noFact->HasData());
    EXPECT_TRUE(noFact.Take(100).empty());
}

TEST(WavLayouts, TwoDataChunksPlayInOrder) {
    std::vector<int16_t> first = Ramp(1000, 1);
    // Starting at 5000 keeps the second chunk's values apart from the first's, so samples from the
    // wrong chunk cannot match by chance.
    std::vector<int16_t> second = Ramp(600, 1, 5000);
    std::vector<int16_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    // A list chunk between the two, and an odd chunk with its pad byte before them.
    std::vector<uint8_t> file = WavWriter()
                                    .Fmt(1, 1, 8000, 2, 16)
                                    .Chunk("odd ", {1, 2, 3})
                                    .Data(zuntest::ToBytes(first))
                                    .Chunk("LIST", std::vector<uint8_t>(10, 7))
                                    .Data(zuntest::ToBytes(second))
                                    .Bytes();

    // 998 bytes are 499 mono frames, so the third request begins at frame 998 and crosses the
    // border at 1000.
    Decoded whole = zuntest::DecodeBytes(file, zun::DecoderMSWavFactory, nullptr, 998);
    EXPECT_EQ(whole.track.m_sampleCount, 1600);
    EXPECT_EQ(whole.samples, all);

    MemoryWav wav(file);
    ASSERT_EQ(wav->Seek(1000), 0);
    EXPECT_EQ(wav.Take(5), Slice(second, 0, 5)) << "exactly the first chunk's frames: start of the second";
    // Frame 1200 lies behind the 1000 frames of the first chunk, so it is frame 200 of the second.
    ASSERT_EQ(wav->Seek(1200), 0);
    EXPECT_EQ(wav.Take(5), Slice(second, 200, 5));
    ASSERT_EQ(wav->Seek(998), 0);
    EXPECT_EQ(wav.Take(4), Slice(all, 998, 4)) << "a request crossing the chunk border";
    // Beyond the end: clamped, then wrapped when looping.
    ASSERT_EQ(wav->Seek(5000), 0);
    EXPECT_FALSE(wav->HasData());
    wav->SetLoop(true);
    // While looping, the target is taken modulo the 1600 frames: 2610 becomes 1010, which is frame
    // 10 of the second chunk.
    ASSERT_EQ(wav->Seek(1600 + 1010), 0);
    EXPECT_EQ(wav.Take(3), Slice(second, 10, 3));
}

TEST(WavLayouts, PcmLoopsWithinOneCallAndRoundsRequests) {
    std::vector<int16_t> samples = Ramp(300, 2);
    MemoryWav wav(WavWriter().Fmt(1, 2, 8000, 4, 16).Data(zuntest::ToBytes(samples)).Bytes());
    ASSERT_EQ(wav->Seek(250), 0);
    wav->SetLoop(true);
    // From frame 250 of 300, 50 frames remain and the other 50 come from the start, each part
    // being 100 samples. Sample 500 is the first of frame 250.
    std::vector<int16_t> got = wav.Take(100);
    ASSERT_EQ(got.size(), 200u);
    EXPECT_EQ(Slice(got, 0, 100), Slice(samples, 500, 100));
    EXPECT_EQ(Slice(got, 100, 100), Slice(samples, 0, 100));

    // A request that is not whole blocks is shortened to whole blocks.
    std::vector<uint8_t> buffer(64);
    // A block is 4 bytes here, so 7 bytes give one frame, and 3 bytes, less than a block, give
    // nothing even though looping leaves data to read.
    EXPECT_EQ(wav->Decode(buffer.data(), 7), 4);
    EXPECT_EQ(wav->Decode(buffer.data(), 3), 0);
}

TEST(WavLayouts, Fmt18AndOddChunksParse) {
    std::vector<int16_t> samples = Ramp(33, 1);
    // fmt of 18 bytes (an empty extension), an odd-sized data chunk of 8-bit samples.
    Decoded pcm16 = zuntest::DecodeBytes(
        WavWriter().Fmt(1, 1, 8000, 2, 16, {0, 0}).Data(zuntest::ToBytes(samples)).Bytes(), zun::DecoderMSWavFactory);
    EXPECT_EQ(pcm16.samples, samples);

    std::vector<uint8_t> eight = {1, 2, 3, 4, 5};
    // Five bytes of data need a pad byte before the next chunk; neither that byte nor the tail
    // chunk may count as sound.
    MemoryWav wav(WavWriter().Fmt(1, 1, 8000, 1, 8).Data(eight).Chunk("tail", {9}).Bytes());
    EXPECT_EQ(wav->GetTrackParams().m_bitsPerSample, 8);
    EXPECT_EQ(wav->GetTrackParams().m_sampleCount, 5);
    std::vector<uint8_t> out(16);
    // Without looping, a request larger than the file returns just the 5 bytes there are.
    EXPECT_EQ(wav->Decode(out.data(), 16), 5);
    // 8-bit samples come out byte for byte as stored, not widened to 16 bits.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), eight);
}

// Files the decoder does not take report 0 channels; a second cursor tries again.
TEST(WavLayouts, RefusedFiles) {
    std::vector<uint8_t> pcm = zuntest::ToBytes(Ramp(16, 1));
    std::vector<uint8_t> imaExt = {2, 0, 0xF9, 0x01};
    // The extension gives its size, 32, then 0x03F4 = 1012 samples per block, 7 coefficient pairs,
    // and 256 and 0 as the first pair.
    std::vector<uint8_t> msExt = {32, 0, 0xF4, 0x03, 7, 0, 0, 1, 0, 0};
    struct Case {
        const char* why;
        std::vector<uint8_t> file;
    };
    // The near misses sit just under a limit. An IMA block needs 4 header bytes per channel, so
    // stereo needs 8 and gets 7; an MS block needs 7 per channel, so stereo needs 14 and gets 13.
    // One channel of 4-bit PCM makes a frame of half a byte.
    std::vector<Case> cases = {
        {"first chunk not RIFF", WavWriter(true).Fmt(1, 1, 8000, 2, 16).Data(pcm).Bytes()},
        {"no data chunk", WavWriter().Fmt(1, 1, 8000, 2, 16).Bytes()},
        {"unsupported tag", WavWriter().Fmt(3, 1, 8000, 4, 32).Data(pcm).Bytes()},
        {"form type not WAVE", [&] {
             std::vector<uint8_t> f = WavWriter().Fmt(1, 1, 8000, 2, 16).Data(pcm).Bytes();
             // Bytes 8 to 11 of a RIFF file hold the form type; the rest stays a valid WAV file,
             // so the refusal can only come from this field.
             std::memcpy(&f[8], "AVI ", 4);
             return f;
         }()},
        {"pcm block align 0", WavWriter().Fmt(1, 1, 8000, 0, 16).Data(pcm).Bytes()},
        {"pcm channels 0", WavWriter().Fmt(1, 0, 8000, 2, 16).Data(pcm).Bytes()},
        {"pcm bits 0", WavWriter().Fmt(1, 1, 8000, 2, 0).Data(pcm).Bytes()},
        {"pcm frame below a byte", WavWriter().Fmt(1, 1, 8000, 1, 4).Data(pcm).Bytes()},
        {"ima block align 0", WavWriter().Fmt(17, 1, 8000, 0, 4, imaExt).Fact(10).Data(pcm).Bytes()},
        {"ima block below its header", WavWriter().Fmt(17, 2, 8000, 7, 4, imaExt).Fact(10).Data(pcm).Bytes()},
        {"ima 9 channels", WavWriter().Fmt(17, 9, 8000, 256, 4, imaExt).Fact(10).Data(pcm).Bytes()},
        {"ima bits 0", WavWriter().Fmt(17, 1, 8000, 256, 0, imaExt).Fact(10).Data(pcm).Bytes()},
        {"ms block below its header", WavWriter().Fmt(2, 2, 8000, 13, 4, msExt).Fact(10).Data(pcm).Bytes()},
        {"ms samples per block 0", WavWriter().Fmt(2, 1, 8000, 256, 4, {32, 0, 0, 0, 7, 0}).Fact(10).Data(pcm).Bytes()},
        {"ms without extension", WavWriter().Fmt(2, 1, 8000, 256, 4).Fact(10).Data(pcm).Bytes()},
        {"ms 3 channels", WavWriter().Fmt(2, 3, 8000, 256, 4, msExt).Fact(10).Data(pcm).Bytes()},
    };
    for (const Case& c : cases) {
        // A refused file still yields a cursor that can be called, so the refusal is read from its
        // track and from what its methods return.
        MemoryWav wav(c.file);
        EXPECT_EQ(wav->GetTrackParams().m_channels, 0) << c.why;
        EXPECT_FALSE(wav->HasData()) << c.why;
        EXPECT_TRUE(wav.Take(10).empty()) << c.why;
        // Even a seek to the start fails, unlike on an accepted file, where Seek(0) returns 0.
        EXPECT_EQ(wav->Seek(0), -1) << c.why;
    }
}

}  // namespace
