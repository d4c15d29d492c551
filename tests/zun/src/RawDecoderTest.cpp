// Raw PCM cursors: seeking by frames, looping across the end, zero-copy delivery.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderRaw.h"
#include "zun/src/StreamCFile.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"

namespace {

// 100 stereo 16-bit frames: frame i holds (i, -i).
std::vector<uint8_t> Frames() {
    // Each value is stored low byte first, so frame 1 is 01 00 FF FF. A frame takes 4 bytes, the
    // whole buffer 400, and frame i starts at byte 4 * i.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 100; ++i) {
        for (int v : {i, -i}) {
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    }
    return bytes;
}

// Describes the data of Frames: 2 channels of 16 bits make 4-byte frames, and m_sampleCount counts
// frames, not single samples. Change both functions together, since the seek limits and byte
// counts below rest on 100 frames.
zun::TrackParams Stereo() {
    zun::TrackParams track;
    track.m_channels = 2;
    track.m_sampleRate = 8000;
    track.m_bitsPerSample = 16;
    track.m_sampleCount = 100;
    return track;
}

class RawTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_bytes = Frames();
        zun::StreamMemoryBufferParams params;
        // The stream is given a pointer to m_bytes, and DecodeRef hands out addresses inside it,
        // so the vector must not be resized while the stream is in use.
        params.m_buffer = m_bytes.data();
        params.m_size = static_cast<int>(m_bytes.size());
        m_stream.reset(new zun::StreamMemoryBuffer(&params));
        m_streamCursor = m_stream->CreateNewCursor();
        zun::TrackParams track = Stereo();
        m_decoder.reset(zun::DecoderRawFactory(&track));
        m_cursor = m_decoder->CreateNewCursor(m_streamCursor);
    }
    // Each cursor goes back to the object that created it, the decoder's first because it reads
    // through the stream's. This has to happen here, while m_decoder and m_stream still exist; the
    // members are destroyed only after TearDown.
    void TearDown() override {
        m_decoder->DestroyCursor(m_cursor);
        m_stream->DestroyCursor(m_streamCursor);
    }

    // Samples are interleaved, so the left one of a frame is at twice its index; by the pattern of
    // Frames its value is the source frame number.
    static int16_t Left(const void* frames, int index) { return static_cast<const int16_t*>(frames)[index * 2]; }

    // Declared before m_stream so that it is destroyed after it, as the stream points into these
    // bytes.
    std::vector<uint8_t> m_bytes;
    std::unique_ptr<zun::StreamInterface> m_stream;
    zun::StreamCursorInterface* m_streamCursor = nullptr;
    std::unique_ptr<zun::DecoderInterface> m_decoder;
    zun::DecoderCursorInterface* m_cursor = nullptr;
};

// Without parameters the decoder still returns a parameter block, with 0 channels, and its cursor
// accepts a null stream and reports no data.
TEST(RawDecoder, NullParametersGiveNoChannels) {
    std::unique_ptr<zun::DecoderInterface> decoder(zun::DecoderRawFactory(nullptr));
    EXPECT_EQ(decoder->GetType(), 0);
    auto* params = static_cast<zun::TrackParams*>(decoder->GetParam());
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->m_channels, 0);
    zun::DecoderCursorInterface* cursor = decoder->CreateNewCursor(nullptr);
    EXPECT_EQ(cursor->GetTrackParams().m_channels, 0);
    EXPECT_FALSE(cursor->HasData());
    decoder->DestroyCursor(cursor);
}

TEST_F(RawTest, SeekByFrames) {
    EXPECT_EQ(m_cursor->GetTrackParams().m_channels, 2);
    // Seek counts frames while Decode counts bytes: frame 40 is at byte 160, and 4 bytes read just
    // that frame.
    ASSERT_EQ(m_cursor->Seek(40), 0);
    int16_t frame[2];
    ASSERT_EQ(m_cursor->Decode(frame, 4), 4);
    EXPECT_EQ(frame[0], 40);
    EXPECT_EQ(frame[1], -40);
    EXPECT_EQ(m_cursor->Seek(100), 0) << "exactly the sample count: at the end";
    EXPECT_TRUE(m_streamCursor->EndOfStream());
    EXPECT_FALSE(m_cursor->HasData());
    EXPECT_EQ(m_cursor->Seek(101), -1);
}

TEST_F(RawTest, LoopingFillsAcrossTheEnd) {
    m_cursor->SetLoop(true);
    ASSERT_EQ(m_cursor->Seek(90), 0);
    std::vector<int16_t> out(2 * 30);
    // 120 bytes are 30 frames: 90 to 99 fill the first ten places, then the loop goes on with 0 to
    // 19, so place 10 holds 0 and place 29 holds 19.
    ASSERT_EQ(m_cursor->Decode(out.data(), 120), 120);
    EXPECT_EQ(Left(out.data(), 9), 99);
    EXPECT_EQ(Left(out.data(), 10), 0);
    EXPECT_EQ(Left(out.data(), 29), 19);
    // Without looping the call stops at the end.
    m_cursor->SetLoop(false);
    ASSERT_EQ(m_cursor->Seek(90), 0);
    // Only frames 90 to 99 are left, 10 * 4 = 40 bytes.
    EXPECT_EQ(m_cursor->Decode(out.data(), 120), 40);
}

TEST_F(RawTest, DecodeRefPointsIntoTheStreamAndLatchesTheEnd) {
    ASSERT_TRUE(m_cursor->AllowBufferReference());
    ASSERT_EQ(m_cursor->Seek(96), 0);
    void* data = nullptr;
    // Four frames remain after 96, so 16 of the 400 bytes asked for come back, and the pointer is
    // that of byte 384 in m_bytes itself.
    EXPECT_EQ(m_cursor->DecodeRef(data, 400), 16);
    EXPECT_EQ(data, m_bytes.data() + 96 * 4);
    EXPECT_FALSE(m_cursor->HasData());
    EXPECT_EQ(m_cursor->DecodeRef(data, 400), 0);
    // The end flag stays even after a seek back.
    ASSERT_EQ(m_cursor->Seek(0), 0);
    EXPECT_FALSE(m_cursor->HasData());
}

TEST_F(RawTest, LoopingDecodeRefWrapsTheStream) {
    m_cursor->SetLoop(true);
    ASSERT_EQ(m_cursor->Seek(96), 0);
    void* data = nullptr;
    // A reference covers one contiguous block, so even a looping call stops short at the end; the
    // next call starts again at the first byte.
    EXPECT_EQ(m_cursor->DecodeRef(data, 400), 16);
    EXPECT_TRUE(m_cursor->HasData());
    EXPECT_EQ(m_cursor->DecodeRef(data, 8), 8);
    EXPECT_EQ(data, m_bytes.data());
}

TEST(RawDecoder, FileStreamCopies) {
    testsupport::TempDir dir;
    std::string path = dir.file("raw.pcm");
    testsupport::writeFile(path, Frames());
    zun::StreamCFile stream(path.c_str());
    zun::StreamCursorInterface* streamCursor = stream.CreateNewCursor();
    zun::TrackParams track = Stereo();
    zun::DecoderRaw decoder(&track);
    zun::DecoderCursorInterface* cursor = decoder.CreateNewCursor(streamCursor);
    EXPECT_FALSE(cursor->AllowBufferReference());
    // 200 samples are 400 bytes, just what the file holds. The request for 1000 bytes below is
    // larger than this buffer and relies on the file ending there.
    std::vector<int16_t> out(200);
    // A file stream offers no memory to point into, so DecodeRef fills the buffer that data points
    // to on entry and leaves the pointer unchanged.
    void* data = out.data();
    // The whole file, the last byte included.
    EXPECT_EQ(cursor->DecodeRef(data, 1000), 400);
    EXPECT_EQ(data, out.data());
    EXPECT_EQ(out[198], 99);
    EXPECT_FALSE(cursor->HasData());
    decoder.DestroyCursor(cursor);

    // Looping over a file plays its last frame before going back to the first.
    cursor = decoder.CreateNewCursor(streamCursor);
    cursor->SetLoop(true);
    // The shared stream cursor was left at the end of the file, so the new decoder cursor seeks
    // before reading. The 8 bytes are then frame 99 followed by frame 0.
    ASSERT_EQ(cursor->Seek(99), 0);
    ASSERT_EQ(cursor->Decode(out.data(), 8), 8);
    EXPECT_EQ(out[0], 99);
    EXPECT_EQ(out[1], -99);
    EXPECT_EQ(out[2], 0);
    decoder.DestroyCursor(cursor);
    stream.DestroyCursor(streamCursor);
}

}  // namespace
