// Player strings: storage forms, hashing, UTF-8, formatting, bounded copies, interning.

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "swf/core/BoundedCopy.h"
#include "swf/core/Nan.h"
#include "swf/core/PermanentStringCache.h"
#include "swf/core/String.h"
#include "swf/core/StringPrintf.h"
#include "swf/core/Utf8.h"
#include "tests/swf/core/CountingAllocator.h"

using namespace swf;
using swftest::CountingAllocator;

// Checks the player's string type and its helpers: where the text is stored, when the cached hash
// is valid, how UTF-8 is decoded and encoded, how copies are bounded and how names are interned.
// CountingAllocator records heap blocks while it lives, so the storage and cache tests create it
// before the strings they measure. Malformed or oversized input is part of most groups, with the
// exact result expected for it.
TEST(String, InlineUpToFourteenBytesThenRoundedHeapBlocks) {
    CountingAllocator counter;
    String s(std::string(14, 'a').c_str());
    EXPECT_EQ(0, counter.allocations());
    EXPECT_EQ(14, s.length());

    // Fifteen characters and the terminator need 16 bytes, one more than fits inline, so the first
    // block is requested here.
    s += "b";
    EXPECT_EQ(1, counter.allocations());
    EXPECT_EQ(16u, counter.lastSize());
    EXPECT_EQ(std::string(14, 'a') + "b", s.c_str());

    struct Step {
        int length;
        int allocationsAfter;
        size_t lastSize;
    };
    // A block holds the length plus one, rounded up to a multiple of 16: 31 + 1 = 32 still fits,
    // while 32 + 1 = 33 asks for 48. The allocation count is cumulative, so a step with an
    // unchanged count reused its block.
    const Step steps[] = {
        {16, 2, 32},  // 15 -> 16 crosses into 32
        {31, 2, 32},  // same capacity: no reallocation
        {32, 3, 48},
        {47, 3, 48},
        {48, 4, 64},
    };
    for (const Step& step : steps) {
        s.resize(step.length);
        EXPECT_EQ(step.allocationsAfter, counter.allocations()) << step.length;
        EXPECT_EQ(step.lastSize, counter.lastSize()) << step.length;
        EXPECT_EQ(step.length, s.length());
    }
    s.resize(40);  // shrinking to another capacity reallocates too
    EXPECT_EQ(5, counter.allocations());
    EXPECT_EQ(48u, counter.lastSize());
    // Five blocks were requested and one is left, so each reallocation released its predecessor.
    EXPECT_EQ(1, counter.live());
}

// Going from 20 characters to 10 moves the text back into the object and frees the block.
// Appending afterwards shows that the inline form can grow onto the heap again.
TEST(String, ShrinkingBackInlineFreesTheBlock) {
    CountingAllocator counter;
    String s("abcdefghijklmnopqrst");  // 20
    EXPECT_EQ(1, counter.live());
    s.resize(10);
    EXPECT_EQ(0, counter.live());
    EXPECT_STREQ("abcdefghij", s.c_str());
    s += "klmnopqrstuvwxyz";
    EXPECT_STREQ("abcdefghijklmnopqrstuvwxyz", s.c_str());
}

TEST(String, EditsAndAssignments) {
    String s("hello");
    s += ' ';
    s += String("world");
    // Appending a zero character must leave the visible text as it was.
    s += '\0';
    EXPECT_STREQ("hello world", s.c_str());
    s.erase(0, 6);
    EXPECT_STREQ("world", s.c_str());
    // Assigning null leaves the old text in place, whereas constructing from null, further down,
    // gives an empty string.
    s = static_cast<const char*>(nullptr);
    EXPECT_STREQ("world", s.c_str());
    // The source points into the string's own buffer, so the text must survive being copied onto
    // itself.
    s = s.c_str() + 2;  // overlapping source
    EXPECT_STREQ("rld", s.c_str());
    // The right-hand side is the string being grown, so its old text has to stay readable until it
    // has been appended.
    s += s;
    EXPECT_STREQ("rldrld", s.c_str());
    EXPECT_STREQ("", String(nullptr).c_str());
    EXPECT_STREQ("ab", String("abcdef", 2).c_str());
}

// Hashing folds case but operator== does not, so "ABC" and "abc" share a hash and are still
// unequal; StringI is the comparison that ignores case.
TEST(String, CaseInsensitiveHashIsCachedAndCarriedByCopies) {
    String upper("ABC");
    String lower("abc");
    EXPECT_EQ(upper.getHashi(), lower.getHashi());
    EXPECT_NE(upper, lower);
    EXPECT_TRUE(StringI("ABC") == StringI("abc"));

    // h = 5381; per byte from the last: h = h * 33 ^ byte; low 24 bits, sign-extended.
    uint32_t h = 5381;
    // The text is spelled backwards because hashing starts at the last byte, and in lower case
    // because that is the folded form.
    for (const char* p = "cba"; *p; ++p) h = (h * 33) ^ static_cast<unsigned char>(*p);
    int32_t expected = static_cast<int32_t>(h & 0xFFFFFF);
    // Bit 23 is the sign. For "abc" the low 24 bits are 0x874B05, so the bit is set and the result
    // becomes 0xFF874B05.
    if (expected & 0x800000) expected |= static_cast<int32_t>(0xFF000000);
    EXPECT_EQ(expected, lower.getHashi());
    EXPECT_EQ(5381, String("").getHashi());

    String copy(upper);
    EXPECT_TRUE(copy.isHashComputed());
    EXPECT_EQ(upper.getHashi(), copy.getHashi());
    // New text makes the cached hash stale, so assignment has to clear it.
    copy = "other";
    EXPECT_FALSE(copy.isHashComputed());
}

// The flag belongs to the object and not to its text: a copy starts without it, and assigning to a
// permanent string does not remove it.
TEST(String, PermanentFlagIsNeverCopied) {
    String name("root1");
    name.setPermanent(true);
    String copy(name);
    EXPECT_FALSE(copy.isPermanent());
    String target;
    target.setPermanent(true);
    target = name;
    EXPECT_TRUE(target.isPermanent());  // the target keeps its own flag
}

TEST(Utf8, DecodingVectors) {
    struct Case {
        const char* bytes;
        std::vector<uint32_t> codes;
    };
    // Some literals are split because a hex escape takes all the hex digits that follow: "\xC3A"
    // would be read as one escape instead of a byte and the letter A.
    const Case cases[] = {
        {"\xC3\xA9", {0xE9}},
        {"\xC3" "A", {0xFFFD, 'A'}},           // bad continuation is decoded again
        {"\xC0\x80", {0xFFFD}},                // overlong
        {"\xED\xA0\x80", {0xFFFD}},            // surrogate
        {"\x80" "a", {0xFFFD, 'a'}},           // stray continuation byte
        {"\xFE", {0xFFFD}},
        {"\xFF", {0xFFFD}},
        {"\xEF\xBF\xBE", {0xFFFD}},            // U+FFFE
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x90\x80\x80", {0x10000}},
        {"\xF0\x8F\xBF\xBF", {0xFFFD}},        // overlong 4-byte
        {"\xE2\x82", {}},                      // cut by the terminator: ends the text
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> codes;
        // The decoder moves this cursor itself and returns 0 at the end of the text. Bad input
        // yields U+FFFD instead, so an error is not mistaken for the end.
        const char* cursor = c.bytes;
        while (uint32_t code = decodeNextUnicodeCharacter(&cursor)) codes.push_back(code);
        EXPECT_EQ(c.codes, codes) << c.bytes;
    }
}

TEST(Utf8, EncodingLengths) {
    struct Case {
        uint32_t code;
        std::string bytes;
    };
    // The codes from 0x10000 on are the first to need four, five and six bytes. Above 31 bits
    // there is no form, so nothing is written and the index stays at 0.
    const Case cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x4000000, "\xFC\x84\x80\x80\x80\x80"},
        {0x80000000u, ""},
    };
    for (const Case& c : cases) {
        char buffer[8] = {};
        int index = 0;
        encodeUnicodeCharacter(buffer, &index, c.code);
        EXPECT_EQ(c.bytes, std::string(buffer, size_t(index))) << std::hex << c.code;
    }
}

// Positions count characters, not bytes: the sample has four characters in 1 + 2 + 1 + 3 = 7
// bytes. The end of a substring is exclusive and may lie past the text. Case changes touch ASCII
// letters and leave the accented ones alone.
TEST(Utf8, CharacterQueries) {
    String e("\xC3\xA9");
    EXPECT_EQ(0xE9u, e.charAtUTF8(0));
    EXPECT_EQ(0u, e.charAtUTF8(1));

    String text("a\xC3\xA9" "b\xE2\x82\xAC");
    EXPECT_EQ(4, String::charCountUTF8(text.c_str(), text.length()));
    EXPECT_EQ(2, String::charCountUTF8(text.c_str(), 2));  // the straddling character counts
    EXPECT_EQ(0, String::charCountUTF8(text.c_str(), 0));
    EXPECT_STREQ("\xC3\xA9" "b", text.substringUTF8(1, 3).c_str());
    EXPECT_STREQ("", text.substringUTF8(2, 2).c_str());
    EXPECT_STREQ("b\xE2\x82\xAC", text.substringUTF8(2, 10).c_str());
    EXPECT_STREQ("A\xC3\xA9" "B\xE2\x82\xAC", text.toUpperUTF8().c_str());
    EXPECT_STREQ("hello \xC3\x89", String("HeLLo \xC3\x89").toLowerUTF8().c_str());
}

TEST(Utf8, WideConversions) {
    array<char16_t> wide;
    String::decodeUTF8ToWchar(String("a\xC3\xA9\xF0\x90\x80\x80z"), wide);
    ASSERT_EQ(2, wide.size());  // stops before U+10000 (low 16 bits zero)
    EXPECT_EQ(u'a', wide[0]);
    EXPECT_EQ(char16_t(0xE9), wide[1]);

    const char16_t text[] = {u'a', 0xE9, 0x20AC, 0};
    String out;
    String::encodeUTF8FromWchar(&out, text);
    EXPECT_STREQ("a\xC3\xA9\xE2\x82\xAC", out.c_str());
    // The terminating zero is not counted: 1 + 2 + 3 bytes for the three characters.
    EXPECT_EQ(6, out.length());
}

TEST(StringHelpers, StringPrintfCutsAt499) {
    const std::string longText(600, 'x');
    const String s = stringPrintf("%s", longText.c_str());
    EXPECT_EQ(499, s.length());
    EXPECT_STREQ("n=42", stringPrintf("n=%d", 42).c_str());
}

// Strcpy_s needs room for the terminator: "abcd" fills the five bytes exactly, while "abcde" fails
// and leaves an empty string. Strncpy_s fails differently, with another code and the target
// untouched.
TEST(StringHelpers, BoundedCopies) {
    char target[5];
    EXPECT_EQ(34, Strcpy_s(target, 5, "abcde"));
    EXPECT_STREQ("", target);
    EXPECT_EQ(0, Strcpy_s(target, 5, "abcd"));
    EXPECT_STREQ("abcd", target);
    EXPECT_EQ(34, Strcpy_s(target, 0, "a"));
    EXPECT_EQ(34, Strcpy_s(nullptr, 5, "a"));
    EXPECT_EQ(34, Strcpy_s(target, 5, nullptr));

    std::memset(target, 'z', sizeof target);
    EXPECT_EQ(1, Strncpy_s(target, 2, "abc", 3));
    EXPECT_EQ('z', target[0]);
    // Copies three characters and adds the terminator itself, though the source goes on.
    EXPECT_EQ(0, Strncpy_s(target, 5, "abcdef", 3));
    EXPECT_STREQ("abc", target);

    EXPECT_EQ(4u, Strnlen_s("abc", 10));
    EXPECT_EQ(2u, Strnlen_s("abc", 2));
    EXPECT_EQ(0u, Strnlen_s("abc", 0));
}

TEST(StringHelpers, NanHasTheSignBitSet) {
    const double nan = getNAN();
    EXPECT_TRUE(std::isnan(nan));
    // A NaN has a sign that isnan does not look at, so the bit is checked separately.
    EXPECT_TRUE(std::signbit(nan));
}

TEST(PermanentStringCache, InternsByExactText) {
    CountingAllocator counter;
    {
        PermanentStringCache cache;
        // The argument is a temporary, so the cache must own the string it returns. Equal text
        // gives the same pointer again, and other capitals give a separate entry.
        const String* first = cache.get(String("onEnterFrame"));
        EXPECT_TRUE(first->isPermanent());
        EXPECT_EQ(first, cache.get(String("onEnterFrame")));
        const String* otherCase = cache.get(String("ONENTERFRAME"));
        EXPECT_NE(first, otherCase);
        EXPECT_STREQ("ONENTERFRAME", otherCase->c_str());
        EXPECT_EQ(2, cache.size());
        // Too long for inline storage, so the cache now owns a heap block. The count after the
        // closing brace shows that destroying the cache frees it.
        cache.get(String("a name longer than fourteen bytes"));
    }
    EXPECT_EQ(0, counter.live());
}
