/*
 * Checks the in-memory buffers and the typed, byte-ordered stream that works on them, without any
 * socket or file. The tests go from the raw buffers, with their cursors, capacity and ownership,
 * to the body that collects pieces and flattens them into one buffer, and then to typed values,
 * strings and compressed sub-streams. The helpers look at a stream's unread bytes through its
 * buffer without moving the read cursor, so a test can still read the same values afterwards.
 * Others build the compressed records that readStream() takes apart; a sub-stream it returns
 * belongs to the caller.
 */
#include <Poco/Exception.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/GrowingBody.h"
#include "net/MemoryDataStream.h"
#include "net/NetStream.h"

namespace {

std::vector<uint8_t> bytesOf(NetStream& s) {
    const MemoryDataStream& m = *s.stream();
    return std::vector<uint8_t>(m.readCursor(), m.writeCursor());
}

std::string rawDeflate(const std::string& text) {
    z_stream z;
    // Zeroed allocator fields make zlib use its own default allocation functions.
    std::memset(&z, 0, sizeof z);
    // Negative window bits ask for raw deflate data, without the zlib header and checksum; 15 is
    // the largest window.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream and gives the worst-case size, so a single
    // deflate() call with Z_FINISH can complete. The string is cut to the real length afterwards.
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A stream holding one compressed sub-stream record.
NetStream subStreamRecord(int16_t packed, int16_t raw, const std::string& bytes) {
    NetStream s(16, NetStream::kLittleEndian);
    // The packed length comes first, then the unpacked one, each in 16 bits. Both are passed in
    // separately from the bytes, so a test can build a record whose lengths don't fit its content.
    s.write(packed);
    s.write(raw);
    s.writeData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return s;
}

std::string readAll(NetStream& s) {
    const MemoryDataStream& m = *s.stream();
    return std::string(reinterpret_cast<char*>(m.readCursor()), m.readable());
}

}  // namespace

TEST(MemoryDataStreamTest, CursorsAndGrowth) {
    MemoryDataStream m(4);
    EXPECT_EQ(m.write("abcd", 4), 4);
    EXPECT_EQ(m.write("e", 1), 0);  // full: nothing written
    EXPECT_EQ(m.write("", 0), 0);
    char out[8] = {};
    // Reads are all or nothing: asking for 5 of 4 bytes gives 0 and leaves the cursor where it
    // was, so the next read still gets all 4.
    EXPECT_EQ(m.read(out, 8, 5), 0);  // more than readable
    EXPECT_EQ(m.readable(), 4u);
    EXPECT_EQ(m.read(out, 8, 4), 4);
    EXPECT_EQ(m.readable(), 0u);
    m.seekReader(-10);  // before data: ignored
    EXPECT_EQ(m.readable(), 0u);
    m.seekReader(-4);
    EXPECT_EQ(m.readable(), 4u);
    m.seekWriter(1);  // past data + capacity: ignored
    EXPECT_EQ(m.written(), 4u);

    DynamicMemoryDataStream d;
    EXPECT_EQ(d.write("0123456789", 10), 10);
    EXPECT_EQ(d.capacity(), 20u);  // 2 x (10 + 0)
    // Moving the read cursor first makes the next growth carry over two different positions. The
    // 15 new bytes don't fit in the 10 that are free, and afterwards 10 - 3 + 15 = 22 are
    // readable.
    d.read(out, 8, 3);
    EXPECT_EQ(d.write(std::string(15, 'x').data(), 15), 15);
    EXPECT_EQ(d.capacity(), 70u);  // 2 x (15 + 20), cursors kept
    EXPECT_EQ(d.readable(), 22u);

    char borrowed[5] = {'h', 'e', 'l', 'l', 'o'};
    {
        // The stream works directly on an array on the stack. The inner scope destroys the stream
        // before the last check, and freeing the array at that point would be an error.
        NoFreeDataStream n(borrowed, 5, true);
        char five[5];
        EXPECT_EQ(n.read(five, 5, 5), 5);
        EXPECT_EQ(std::string(five, 5), "hello");
    }
    EXPECT_EQ(std::string(borrowed, 5), "hello");  // still ours, untouched
}

TEST(GrowingBodyTest, HoldsAtMostItsBytesPlusOneStepAndFlattensToThem) {
    struct Case {
        size_t piece, total;
    } cases[] = {
        {1, 3000},                       // a small body stays in its first block
        {16384, 3 << 20},                // the transfer library's pieces
        {300 * 1024, 2 << 20},           // pieces larger than a step span blocks
        {GrowingBody::kStep, 5 * GrowingBody::kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        GrowingBody body;
        std::string expected;
        std::string piece(c.piece, '\0');
        // The last piece may go past the total: seven pieces of 307200 make 2150400 bytes where
        // 2097152 were asked for. The checks therefore compare with expected.size().
        while (expected.size() < c.total) {
            // Each byte depends on its position in the whole body. The pattern repeats only after
            // 256 bytes, so lost or shifted data shows up unless the offset is a multiple of that.
            for (size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>((expected.size() + i) * 13);
            // The prediction has to be taken before append(), which then must end up holding
            // exactly that much.
            uint64_t predicted = body.heldAfter(piece.size());
            ASSERT_TRUE(body.append(piece.data(), piece.size()));
            expected += piece;
            ASSERT_EQ(body.size(), expected.size());
            EXPECT_EQ(body.held(), predicted);
            EXPECT_GE(body.held(), body.size());
            EXPECT_LE(body.held(), body.size() + GrowingBody::kStep);
        }
        if (c.total < GrowingBody::kFirstBlock) EXPECT_EQ(body.held(), GrowingBody::kFirstBlock);
        // Flattening gives one buffer with no spare capacity and leaves the body empty, holding no
        // memory.
        MemoryDataStreamPtr whole = body.flatten();
        ASSERT_FALSE(whole.isNull());
        EXPECT_EQ(whole->capacity(), expected.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole->readCursor()), whole->readable()), expected);
        EXPECT_EQ(body.size(), 0u);
        EXPECT_EQ(body.held(), 0u);
    }
}

TEST(NetStreamTest, ByteOrderTable) {
    // 258 is 1 x 256 + 2, so its bytes are 2, 1 with the low byte first and 1, 2 with the high
    // byte first. Orders 3 and 0 give the first form here, order 2 the second.
    struct Case {
        NetStream::StreamByteOrder order;
        std::vector<uint8_t> bytes;
    } cases[] = {{3, {2, 1, 0, 0}}, {2, {0, 0, 1, 2}}, {0, {2, 1, 0, 0}}};
    for (const Case& c : cases) {
        NetStream s(0, c.order);
        s.write(int32_t(258));
        EXPECT_EQ(bytesOf(s), c.bytes) << c.order;
        int32_t back = 0;
        s.read(back);
        EXPECT_EQ(back, 258);
    }
}

TEST(NetStreamTest, TypedValuesRoundTripAndShortReadsLeaveDestinations) {
    NetStream s(0, NetStream::kLittleEndian);
    // The values carry no type marks, so they must be read back in the order and with the types
    // they were written. 65000 and 4000000000 don't fit the signed types of their size, and 1.5
    // and 2.25 are exact in binary, so plain equality holds.
    s.write(true);
    s.write(int8_t(-5));
    s.write(int16_t(-300));
    s.write(uint16_t(65000));
    s.write(uint32_t(4000000000u));
    s.write(1.5f);
    s.write(int64_t(-1234567890123ll));
    s.write(2.25);
    s.write(std::string("hi"));
    s.write("c-string");
    bool b = false;
    int8_t i8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    float f = 0;
    int64_t i64 = 0;
    double d = 0;
    std::string str, cstr;
    // The comma operator runs these from left to right, which keeps the reads in the order of the
    // writes.
    s.read(b), s.read(i8), s.read(i16), s.read(u16), s.read(u32), s.read(f), s.read(i64), s.read(d), s.read(str),
        s.read(cstr);
    EXPECT_TRUE(b);
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(u16, 65000);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(i64, -1234567890123ll);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(str, "hi");
    EXPECT_EQ(cstr, "c-string");

    int32_t untouched = 77;
    // The stream is used up here. A number keeps its old value and the read returns 0, whereas a
    // string is overwritten.
    EXPECT_EQ(s.read(untouched), 0);
    EXPECT_EQ(untouched, 77);
    std::string none = "keep";
    s.read(none);
    EXPECT_EQ(none, "");  // not even a length: empty

    NetStream two(0, 3);
    uint8_t byte2 = 2;
    two.writeData(&byte2, 1);
    // Starting from true shows that the read really stores false for the byte 2.
    bool flag = true;
    two.read(flag);
    EXPECT_FALSE(flag);  // only exactly 1 is true

    NetStream announced(0, 3);
    // Five bytes are announced but only two follow. The result has the announced length, and the
    // two bytes that are there don't get into it.
    announced.write(uint16_t(5));
    announced.writeData("ab", 2);
    std::string shortText;
    announced.read(shortText);
    EXPECT_EQ(shortText, std::string(5, '\0'));  // the announced length of zero bytes
}

TEST(NetStreamTest, StringLengthWrapsAt16Bits) {
    NetStream s(0, 3);
    s.write(std::string(70000, 'z'));
    const MemoryDataStream& m = *s.stream();
    // 70000 - 65536 = 4464. The content is cut to the same wrapped length, so length and content
    // still agree and a reader stays in step.
    EXPECT_EQ(m.readable(), 2u + 4464u);
    uint16_t n = 0;
    s.read(n);
    EXPECT_EQ(n, 4464);
}

TEST(NetStreamTest, CompressedSubStreams) {
    std::string text;
    // The 200 rows make 1490 bytes, which fits the signed 16-bit length, and they are repetitive
    // enough to compress well.
    for (int i = 0; i < 200; ++i) text += "row " + std::to_string(i) + ";";
    std::string packed = rawDeflate(text);

    NetStream valid = subStreamRecord(static_cast<int16_t>(packed.size()), static_cast<int16_t>(text.size()), packed);
    std::unique_ptr<NetStream> sub(valid.readStream());
    ASSERT_TRUE(sub);
    EXPECT_EQ(readAll(*sub), text);

    // The length is halved together with the bytes, so the record itself is consistent and only
    // the deflate data ends too early.
    NetStream truncated = subStreamRecord(static_cast<int16_t>(packed.size() / 2), static_cast<int16_t>(text.size()),
                                          packed.substr(0, packed.size() / 2));
    EXPECT_EQ(truncated.readStream(), nullptr);

    // The length matches the six bytes. The low bits of 0xff select a block type that deflate
    // reserves, so unpacking fails at the very first block.
    NetStream garbage = subStreamRecord(6, 100, "\xff\xfe\xfd\xfc\xfb\xfa");
    EXPECT_EQ(garbage.readStream(), nullptr);

    // An unpacked length of -1 marks bytes that are not compressed; they come back as they are.
    NetStream stored = subStreamRecord(3, -1, "abc");
    std::unique_ptr<NetStream> storedSub(stored.readStream());
    ASSERT_TRUE(storedSub);
    EXPECT_EQ(readAll(*storedSub), "abc");

    for (int16_t bad : {int16_t(0), int16_t(-4)}) {
        NetStream s = subStreamRecord(bad, 10, "tail");
        EXPECT_EQ(s.readStream(), nullptr);
        EXPECT_EQ(readAll(s), "tail");  // only the two lengths were consumed
    }
}

TEST(NetStreamTest, StreamWithoutBufferThrows) {
    // Creating a stream on a null buffer succeeds. The calls below throw when they need the
    // buffer, unlike a short read, which returns 0.
    NetStream s{MemoryDataStreamPtr(), 3};
    int32_t v = 0;
    EXPECT_THROW(s.write(v), Poco::NullPointerException);
    EXPECT_THROW(s.read(v), Poco::NullPointerException);
    EXPECT_THROW(s.readStream(), Poco::NullPointerException);
    std::string str;
    EXPECT_THROW(s.read(str), Poco::NullPointerException);
}
