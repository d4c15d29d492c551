// The SWF stream reader: bit fields, numbers, strings, tag framing and its behaviour on
// malformed data.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "swf/core/Log.h"
#include "swf/core/Rect.h"
#include "swf/core/Stream.h"
#include "tests/support/SwfBitWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/SwfBytes.h"

using namespace swf;
using swftest::MemoryFile;
using testsupport::SwfBitWriter;
using testsupport::SwfWriter;

namespace {

// Records the player log while it lives.
class LogLines {
public:
    // The log has one sink at a time, and the destructor sets it to none instead of restoring an
    // earlier one, so two of these must not overlap.
    LogLines() { setLogSink(&LogLines::sink, this); }
    ~LogLines() { setLogSink(nullptr, nullptr); }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    // The sink is a plain function pointer, so the object travels through the user argument. The
    // error flag is dropped; tests here compare the text alone.
    static void sink(bool, const char* text, void* user) { static_cast<LogLines*>(user)->m_lines.push_back(text); }
    std::vector<std::string> m_lines;
};

// Keeps the bytes and their reader together. The order of the members matters: file is built
// before stream, which reads from it, and is destroyed after it.
struct StreamOver {
    explicit StreamOver(std::vector<uint8_t> bytes) : file(std::move(bytes)), stream(file.get(), false) {}
    MemoryFile file;
    Stream stream;
};

}  // namespace

// The first two bytes are 11111000 00111110. Fields of five bits give 11111, then 00000 across the
// byte border, then 11111, with one bit left over. A whole-byte read drops that bit and starts at
// the next byte.
TEST(Stream, BitFieldsAndByteAlignment) {
    StreamOver s({0xF8, 0x3E, 0x5A});
    EXPECT_EQ(31, s.stream.readUInt(5));
    EXPECT_EQ(0, s.stream.readUInt(5));
    EXPECT_EQ(31, s.stream.readUInt(5));  // 15 of 16 bits used
    EXPECT_EQ(0x5A, s.stream.readU8());   // the third byte, not the last bit
    // A field of zero bits yields 0 and moves nothing, so the position stays at 3.
    EXPECT_EQ(0, s.stream.readUInt(0));
    EXPECT_EQ(3, s.stream.getPosition());
}

// The top bit of a field is its sign whatever the width: a single 1 is -1, and 10000 in five bits
// is -16. The align call drops the seven unused bits of the first byte.
TEST(Stream, SignedFields) {
    StreamOver s({0x80, 0x80, 0x00});
    EXPECT_EQ(-1, s.stream.readSInt(1));
    s.stream.align();
    EXPECT_EQ(-16, s.stream.readSInt(5));  // 10000
    EXPECT_FALSE(s.stream.readBool());

    // A width of 32 is the edge where shifting by the full word would go wrong, so both the signed
    // and the unsigned reader are tried with the top bit set.
    StreamOver wide({0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0});
    EXPECT_EQ(-1, wide.stream.readSInt(32));
    EXPECT_EQ(static_cast<int>(0x80000000u), wide.stream.readUInt(32));
}

// The 16-bit float has an exponent bias of 16, not the 15 of IEEE half floats: 0x4000 is 1.0 here
// and would be 2.0 there. Fixed numbers are signed with 16 fraction bits, so 0xFFFF8000 is -32768
// / 65536 = -0.5.
TEST(Stream, Numbers) {
    SwfBitWriter out;
    out.writeU16(0x4000);  // float16 1.0
    out.writeU16(0x3C00);  // 0.5
    out.writeU16(0xC000);  // -1.0
    out.writeU32(0x00010000);  // fixed 1.0
    out.writeU32(0xFFFF8000);  // fixed -0.5
    out.writeFloat(3.25f);
    out.writeDouble(-1234.5);
    out.writeU16(0xFFFE);
    out.writeU32(0xFFFFFFFF);
    out.writeU8(0x80);
    StreamOver s(out.bytes());
    EXPECT_FLOAT_EQ(1.0f, s.stream.readFloat16());
    EXPECT_FLOAT_EQ(0.5f, s.stream.readFloat16());
    EXPECT_FLOAT_EQ(-1.0f, s.stream.readFloat16());
    EXPECT_FLOAT_EQ(1.0f, s.stream.readFixed());
    EXPECT_FLOAT_EQ(-0.5f, s.stream.readFixed());
    EXPECT_FLOAT_EQ(3.25f, s.stream.readFloat());
    EXPECT_DOUBLE_EQ(-1234.5, s.stream.readDouble());
    EXPECT_EQ(-2, s.stream.readS16());
    EXPECT_EQ(-1, s.stream.readS32());
    EXPECT_EQ(-128, s.stream.readS8());
}

// Each byte carries seven bits, lowest group first, and its top bit says that another follows:
// 0x80 0x01 is 0 + (1 << 7) = 128. A fifth byte ends the number regardless, so the 0x42 after the
// run of 0xFF is still there to read.
TEST(Stream, EncodedIntegers) {
    StreamOver s({0x7F, 0x80, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x42});
    EXPECT_EQ(127, s.stream.readVU32());
    EXPECT_EQ(128, s.stream.readVU32());
    EXPECT_EQ(-1, s.stream.readVU32());  // all 32 bits set
    EXPECT_EQ(-1, s.stream.readVU32());  // five bytes at most, even with the top bit set
    EXPECT_EQ(0x42, s.stream.readU8());
}

TEST(Stream, Strings) {
    SwfBitWriter out;
    out.writeString("hello");
    out.writeStringWithLength("len");
    out.writeString("");
    out.writeU8('a');
    out.writeU8(0);
    out.writeU8('b');
    out.writeU8('c');
    StreamOver s(out.bytes());
    String text;
    s.stream.readString(&text);
    EXPECT_STREQ("hello", text.c_str());
    s.stream.readStringWithLength(&text);
    EXPECT_STREQ("len", text.c_str());
    s.stream.readString(&text);
    EXPECT_STREQ("", text.c_str());
    s.stream.readStringWithLength(4, &text);  // the text ends at its zero byte
    EXPECT_STREQ("a", text.c_str());
    // All four bytes are consumed although the text stopped at the second, which keeps the reader
    // in step with the declared length.
    EXPECT_EQ(out.bytes().size(), size_t(s.stream.getPosition()));
    // A length of zero must still empty the target, which holds "a" from the read before.
    s.stream.readStringWithLength(0, &text);
    EXPECT_STREQ("", text.c_str());
}

// A header is 16 bits, code above and length in the low six; a length of 0x3F means that a 32-bit
// one follows. The first tag thus ends at 2 + 4 + 3 = 9, the empty one at 11 and the last at 11 +
// 2 + 5 = 18.
TEST(Stream, TagHeaders) {
    SwfBitWriter out;
    out.writeU16(0x00BF);  // code 2, long length follows
    out.writeU32(3);
    out.writeBytes({1, 2, 3});
    out.writeU16(0x0040);  // code 1, length 0
    out.writeU16((26 << 6) | 5);
    out.writeBytes({9, 9, 9, 9, 9});
    StreamOver s(out.bytes());

    EXPECT_EQ(2, s.stream.openTag());
    EXPECT_EQ(9, s.stream.getTagEndPosition());
    EXPECT_EQ(3, s.stream.getTagLength());
    s.stream.closeTag();
    EXPECT_EQ(9, s.stream.getPosition());
    EXPECT_EQ(1, s.stream.openTag());
    EXPECT_EQ(11, s.stream.getTagEndPosition());
    s.stream.closeTag();
    EXPECT_EQ(26, s.stream.openTag());
    s.stream.readU8();  // a loader that reads less than the tag
    s.stream.closeTag();
    EXPECT_EQ(18, s.stream.getPosition());
    EXPECT_EQ(0, s.stream.getOpenTagCount());
}

// Closing a tag sets the position to the end given in its header, forward after a short read and
// back after a long one. Without that, one wrong loader would shift all the tags behind it.
TEST(Stream, LoaderReadingLessOrMoreIsResynchronised) {
    SwfWriter movie;
    movie.addTag(10, std::vector<uint8_t>(100, 7));
    movie.addTag(11, {1, 2});
    movie.addEnd();
    const std::vector<uint8_t> file = movie.fws();
    StreamOver s(file);
    // Skips the signature, version and file length. The frame rectangle, the frame rate and the
    // frame count come next, and then the first tag.
    s.stream.setPosition(8);
    Rect frame;
    frame.read(&s.stream);
    s.stream.readU16();
    s.stream.readU16();

    EXPECT_EQ(10, s.stream.openTag());
    s.stream.readU16();  // two bytes of the hundred
    s.stream.closeTag();
    EXPECT_EQ(11, s.stream.openTag());
    s.stream.readU32();  // two bytes beyond the tag
    s.stream.closeTag();
    EXPECT_EQ(0, s.stream.openTag());
}

// The inner header takes six bytes and leaves three of data, so the sprite's body is 9 bytes and
// ends at 2 + 9 = 11. The inner tag claims 1000 bytes and is cut to those 3, so that closing it
// cannot leave the sprite.
TEST(Stream, NestedTagsAreCutToTheirEnclosingTag) {
    LogLines log;
    SwfBitWriter inner;
    inner.writeU16((4 << 6) | 0x3F);
    inner.writeU32(1000);  // claims far more than the sprite holds
    inner.writeBytes({1, 2, 3});
    SwfBitWriter out;
    out.writeBytes(SwfWriter::tagBytes(39, inner.bytes()));
    out.writeU16(0);
    StreamOver s(out.bytes());

    EXPECT_EQ(39, s.stream.openTag());
    const int spriteEnd = s.stream.getTagEndPosition();
    EXPECT_EQ(4, s.stream.openTag());
    EXPECT_TRUE(s.stream.lastTagWasCut());
    EXPECT_EQ(spriteEnd, s.stream.getTagEndPosition());
    EXPECT_EQ(3, s.stream.getTagLength());
    // Tags close from the inside out, and here both end at the same offset.
    s.stream.closeTag();
    s.stream.closeTag();
    EXPECT_EQ(spriteEnd, s.stream.getPosition());
    ASSERT_EQ(1u, log.lines().size());
    EXPECT_EQ("error: tag 4 at offset 2 claims 1000 bytes, past the end of its data at offset 11; cut to fit\n",
              log.lines()[0]);
}

TEST(Stream, MalformedLengthsAndReadsPastTheEnd) {
    LogLines log;
    SwfBitWriter out;
    out.writeU16((5 << 6) | 0x3F);
    out.writeS32(-100);  // negative long length
    out.writeU16((6 << 6) | 0x3F);
    out.writeU32(0x7FFFFFF0);  // runs past the data
    StreamOver s(out.bytes());
    // Tells the stream where the data stops; the second tag's length is cut against this limit.
    s.stream.setDataEnd(static_cast<int>(out.bytes().size()));

    EXPECT_EQ(5, s.stream.openTag());
    EXPECT_TRUE(s.stream.lastTagWasCut());
    // A negative length counts as zero. The tag then ends right behind its own six-byte header, so
    // a loop over tags keeps advancing.
    EXPECT_EQ(0, s.stream.getTagLength());
    s.stream.closeTag();
    EXPECT_EQ(6, s.stream.getPosition());  // still moves past the header

    EXPECT_EQ(6, s.stream.openTag());
    EXPECT_EQ(12, s.stream.getTagEndPosition());
    s.stream.closeTag();
    // Cutting a length is not reading too far: the second header ends exactly at offset 12, the
    // end of the data. The two lines logged so far are one for each cut tag.
    EXPECT_FALSE(s.stream.readPastEnd());
    EXPECT_EQ(2u, log.lines().size());

    EXPECT_EQ(0, s.stream.readU32());  // nothing left: zeros and one log line
    EXPECT_TRUE(s.stream.readPastEnd());
    String text;
    s.stream.readString(&text);
    s.stream.readStringWithLength(1 << 30, &text);  // stops at the end of the data
    EXPECT_STREQ("", text.c_str());
    // Three reads went past the end, but only the first adds a line, so broken data cannot flood
    // the log.
    EXPECT_EQ(3u, log.lines().size());

    s.stream.closeTag();  // nothing open: logged, nothing else
    EXPECT_EQ(4u, log.lines().size());
}

TEST(Log, LinesAreCutTo499Characters) {
    LogLines log;
    // Exactly 499 characters pass unchanged and 700 are cut to 499, for messages and errors alike.
    // No line break is added in either case.
    const std::string exact(499, 'a');
    logMsg("%s", exact.c_str());
    const std::string longer(700, 'b');
    logError("%s", longer.c_str());
    ASSERT_EQ(2u, log.lines().size());
    EXPECT_EQ(exact, log.lines()[0]);
    EXPECT_EQ(std::string(499, 'b'), log.lines()[1]);

    // Each push indents later lines by one tab. The surplus pop must leave the level at zero, or
    // the next line would not start at the margin.
    logPush();
    logMsg("x\n");
    logPop();
    logPop();  // never below zero
    logMsg("y\n");
    EXPECT_EQ("\tx\n", log.lines()[2]);
    EXPECT_EQ("y\n", log.lines()[3]);
}

TEST(Log, NothingWithoutASink) {
    setLogSink(nullptr, nullptr);
    logMsg("dropped %d\n", 1);  // must not crash
    SUCCEED();
}
