// The zlib adapter: a File of inflated bytes over a File of zlib data.

#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "swf/core/ZlibAdapter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/SwfBytes.h"

using namespace swf;
using swftest::MemoryFile;
using testsupport::SwfWriter;

namespace {

// The fixed seed gives the same bytes on every run. Values stay below 16, so each byte carries 4
// bits of information and packs to roughly half its size.
std::vector<uint8_t> sample(int size) {
    std::mt19937 random(3);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (auto& b : bytes) b = static_cast<uint8_t>(random() % 16);  // compressible, not trivial
    return bytes;
}

std::vector<uint8_t> readAll(File* file, std::mt19937& random) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(5000);
    for (;;) {
        const int want = 1 + static_cast<int>(random() % 5000);
        const int n = file->read(chunk.data(), want);
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
        // A short read is the only sign of the end. If the data runs out exactly at a chunk
        // border, one more round reads 0 bytes and stops there.
        if (n < want) break;
    }
    return out;
}

}  // namespace

TEST(ZlibAdapter, RandomChunkedReadsAndRewinds) {
    const std::vector<uint8_t> plain = sample(100000);
    MemoryFile source(SwfWriter::zlibCompress(plain));
    // The caller deletes the inflater but not the File below it, which belongs to source. source
    // is declared first and so outlives it.
    File* inflater = zlib_adapter::make_inflater(source.get());
    std::mt19937 random(11);

    EXPECT_EQ(plain, readAll(inflater, random));
    EXPECT_TRUE(inflater->getEof());
    EXPECT_EQ(100000, inflater->tell());
    uint8_t byte;
    EXPECT_EQ(0, inflater->read(&byte, 1));  // past the end

    EXPECT_EQ(0, inflater->seek(0));
    // Going back to 0 must clear the end state and restart inflation. The second pass continues
    // the random sequence, so it also cuts the data into different chunks.
    EXPECT_FALSE(inflater->getEof());
    EXPECT_EQ(plain, readAll(inflater, random));

    EXPECT_EQ(54321, inflater->seek(54321));  // backward: restarts from the start
    inflater->read(&byte, 1);
    EXPECT_EQ(plain[54321], byte);
    EXPECT_EQ(80000, inflater->seek(80000));  // forward
    inflater->read(&byte, 1);
    EXPECT_EQ(plain[80000], byte);
    // seek returns the position reached, not a status code, so a clamped seek can be told from a
    // full one.
    EXPECT_EQ(100000, inflater->seek(200000));  // beyond the end: stops at the end
    EXPECT_EQ(0, inflater->write(&byte, 1));
    delete inflater;
}

TEST(ZlibAdapter, SeekToEndGivesTheInflatedSize) {
    const std::vector<uint8_t> plain = sample(30000);
    MemoryFile source(SwfWriter::zlibCompress(plain));
    File* inflater = zlib_adapter::make_inflater(source.get());
    uint8_t chunk[100];
    inflater->read(chunk, 100);
    // 100 bytes are already consumed, and the answer must still be the whole size of 30000, not
    // the 29900 that remain.
    EXPECT_EQ(30000, inflater->seekToEnd());
    EXPECT_EQ(30000, inflater->tell());
    delete inflater;
}

TEST(ZlibAdapter, ClosingLeavesTheSourceRightAfterTheStream) {
    const std::vector<uint8_t> plain = sample(20000);
    std::vector<uint8_t> bytes = {'H', 'E', 'A', 'D'};
    const std::vector<uint8_t> packed = SwfWriter::zlibCompress(plain);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    const std::vector<uint8_t> trailer(10000, 0xEE);  // read ahead with the last block
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());

    MemoryFile source(bytes);
    uint8_t head[4];
    // Moves the source to offset 4, so the zlib data starts in the middle of the file and
    // positions cannot be counted from 0.
    source.get()->read(head, 4);
    File* inflater = zlib_adapter::make_inflater(source.get());
    std::mt19937 random(5);
    EXPECT_EQ(plain, readAll(inflater, random));
    // Proves that the inflater has read into the trailer; otherwise the position check after
    // close() would pass without anything being given back.
    EXPECT_GT(source.position(), static_cast<int>(4 + packed.size()));
    EXPECT_EQ(FILE_OK, inflater->close());
    EXPECT_EQ(static_cast<int>(4 + packed.size()), source.position());
    delete inflater;
}

TEST(ZlibAdapter, DataThatIsNotZlibReadsNothing) {
    // The letter x is 0x78, a common first byte of zlib data, but the header check fails: 0x7878 =
    // 30840 leaves 26 when divided by 31, where zlib requires 0.
    MemoryFile source(std::vector<uint8_t>(5000, 'x'));
    File* inflater = zlib_adapter::make_inflater(source.get());
    uint8_t buffer[100];
    EXPECT_EQ(0, inflater->read(buffer, 100));
    EXPECT_EQ(0, inflater->read(buffer, 100));
    EXPECT_EQ(0, inflater->seek(50));
    EXPECT_EQ(0, inflater->seekToEnd());
    // A failed stream is not a finished one: nothing can be read, yet the end is not reported.
    EXPECT_FALSE(inflater->getEof());
    delete inflater;
}

TEST(ZlibAdapter, TruncatedStreamGivesWhatItHas) {
    const std::vector<uint8_t> plain = sample(50000);
    std::vector<uint8_t> packed = SwfWriter::zlibCompress(plain);
    packed.resize(packed.size() / 2);
    MemoryFile source(packed);
    File* inflater = zlib_adapter::make_inflater(source.get());
    std::mt19937 random(8);
    const std::vector<uint8_t> got = readAll(inflater, random);
    // Must be an ASSERT, because the comparison below reads got.size() bytes from plain and would
    // run past its end if got were longer.
    ASSERT_LT(got.size(), plain.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), plain.begin()));
    // The cut removes the end of the stream, so its end marker is never reached.
    EXPECT_FALSE(inflater->getEof());
    delete inflater;
}
