// Musepack decoding through libmpcdec, against mpcdec's decode of mpcenc's files.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/TempDir.h"
#include "tests/zun/src/ZunTestSupport.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderMPC8.h"
#include "zun/src/DecoderMPC8Cursor.h"
#include "zun/src/StreamCFile.h"

namespace {

// Encodes a generated 1.5-second signal with the mpcenc tool and opens the result as a chain of
// stream, stream cursor, decoder and decoder cursor. The parameterized test compares a whole
// decode with the reference sample by sample, while the other fixture tests drive a cursor
// directly through seeks, looping and the sample rate parameter. The last two tests need no
// encoder: they call the float conversion alone and offer the factory bytes that are not Musepack.
class MusepackTest : public ::testing::Test {
protected:
    std::string Encode(const std::string& name, int channels) {
        std::string source = m_dir.file(name + ".wav");
        std::string path = m_dir.file(name + ".mpc");
        EXPECT_TRUE(zuntest::MakeSignal(source, channels, 44100, 1.5));
        EXPECT_TRUE(zuntest::Run("mpcenc --silent --overwrite " + zuntest::Quote(source) + " " + zuntest::Quote(path)));
        return path;
    }

    // A cursor on a file, kept with its stream and decoder.
    struct Open {
        std::unique_ptr<zun::StreamInterface> stream;
        zun::StreamCursorInterface* streamCursor = nullptr;
        std::unique_ptr<zun::DecoderInterface> decoder;
        zun::DecoderMPC8Cursor* cursor = nullptr;
        // Each cursor goes back to the object that created it while that object still exists. The
        // decoder cursor goes first because it was created on the stream cursor.
        ~Open() {
            if (decoder) decoder->DestroyCursor(cursor);
            if (stream) stream->DestroyCursor(streamCursor);
        }
    };

    // Fills a caller's Open because one cannot be returned by name: the unique_ptrs forbid copying
    // and the declared destructor suppresses the implicit move.
    void OpenFile(Open& open, const std::string& path, zun::DecoderMPC8Params* params = nullptr) {
        open.stream.reset(zun::StreamCFileFactory(const_cast<char*>(path.c_str())));
        open.streamCursor = open.stream->CreateNewCursor();
        open.decoder.reset(zun::DecoderMPC8Factory(params));
        open.cursor = static_cast<zun::DecoderMPC8Cursor*>(open.decoder->CreateNewCursor(open.streamCursor));
    }

    testsupport::TempDir m_dir;
};

class MusepackMatchesMpcdec : public MusepackTest, public ::testing::WithParamInterface<int> {};

TEST_P(MusepackMatchesMpcdec, SameSamples) {
    int channels = GetParam();
    std::string path = Encode("tone" + std::to_string(channels), channels);
    std::string decoded = m_dir.file("ref.wav");
    ASSERT_TRUE(zuntest::Run("mpcdec " + zuntest::Quote(path) + " " + zuntest::Quote(decoded)));
    std::vector<int16_t> reference = zuntest::SoxDecode(decoded);

    zuntest::Decoded ours = zuntest::DecodeFile(path, zun::DecoderMPC8Factory, nullptr, 5000);
    ASSERT_TRUE(ours.opened);
    EXPECT_EQ(ours.track.m_channels, channels);
    EXPECT_EQ(ours.track.m_sampleRate, 44100);
    EXPECT_EQ(static_cast<size_t>(ours.track.m_sampleCount) * channels, reference.size());
    // Fatal on a mismatch, since the loop below indexes both vectors by the reference's size.
    ASSERT_EQ(ours.samples.size(), reference.size());
    EXPECT_GT(zuntest::Correlation(ours.samples, reference), 0.9999);
    int worst = 0;
    for (size_t i = 0; i < reference.size(); ++i) worst = std::max(worst, std::abs(ours.samples[i] - reference[i]));
    EXPECT_LE(worst, 1) << "only rounding differs";
}

INSTANTIATE_TEST_SUITE_P(Mpcenc, MusepackMatchesMpcdec, ::testing::Values(1, 2));

TEST_F(MusepackTest, SeekPastTheEndWrapsWhenLoopingAndClampsOtherwise) {
    Open open;
    OpenFile(open, Encode("seek", 2));
    zun::DecoderMPC8Cursor* cursor = open.cursor;
    unsigned total = static_cast<unsigned>(cursor->GetTrackParams().m_sampleCount);
    ASSERT_GT(total, 10000u);

    ASSERT_EQ(cursor->Seek(total + 500), 0);
    EXPECT_EQ(cursor->GetPosition(), static_cast<int>(total));
    EXPECT_FALSE(cursor->HasData());

    cursor->SetLoop(true);
    ASSERT_EQ(cursor->Seek(total + 500), 0);
    // The position wraps modulo the length: total + 500 becomes 500.
    EXPECT_EQ(cursor->GetPosition(), 500);
    EXPECT_TRUE(cursor->HasData());

    // Looping decodes through the end within one call.
    ASSERT_EQ(cursor->Seek(total - 100), 0);
    // Decode counts bytes: 1000 stereo frames are 2000 values or 4000 bytes. The first 100 frames
    // reach the end and 900 more come from the start, hence position 900.
    std::vector<int16_t> buffer(2 * 1000);
    EXPECT_EQ(cursor->Decode(buffer.data(), 4000), 4000);
    EXPECT_EQ(cursor->GetPosition(), 900);
}

TEST_F(MusepackTest, SampleRateOverride) {
    std::string path = Encode("rate", 1);
    // Only a positive rate overrides the file's own; 0 and -5 leave 44100.
    for (int rate : {22050, 0, -5}) {
        zun::DecoderMPC8Params params;
        params.m_sampleRate = rate;
        Open open;
        OpenFile(open, path, &params);
        EXPECT_EQ(open.cursor->GetTrackParams().m_sampleRate, rate > 0 ? rate : 44100) << rate;
    }
    Open open;
    OpenFile(open, path);
    EXPECT_EQ(open.cursor->GetTrackParams().m_sampleRate, 44100);
}

TEST(MusepackConversion, FloatToShortSaturates) {
    const float in[] = {1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -3.0f, 0.99999f, 1.0f / 32768.0f, -1.5f / 32768.0f};
    // Values scale by 32768, clamp to the 16-bit range and drop their fraction toward zero: 1.0
    // would be 32768 and becomes 32767, while -1.5 / 32768 becomes -1, where rounding down would
    // give -2.
    const int16_t expected[] = {32767, -32768, 16384, -16384, 32767, -32768, 32767, 1, -1};
    int16_t out[9];
    zun::DecoderMPC8Cursor::ConvertFloatToShort(out, in, 9);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], expected[i]) << in[i];
}

TEST(MusepackRefused, NotMusepackGivesNoChannels) {
    std::vector<uint8_t> bytes(5000, 0x4D);
    zuntest::Decoded result = zuntest::DecodeBytes(bytes, zun::DecoderMPC8Factory);
    EXPECT_FALSE(result.opened);
    EXPECT_TRUE(result.samples.empty());
}

}  // namespace
