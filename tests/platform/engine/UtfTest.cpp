/*
 * Converts text with characters of one to four bytes from UTF-8 to UTF-16 and back, and checks
 * that malformed input in either encoding makes the conversion return false.
 */
#include <gtest/gtest.h>

#include "platform/engine/Utf.h"

using namespace engine;

TEST(UtfTest, RoundTripsAndRejectsInvalidInput) {
    std::u16string u16;
    ASSERT_TRUE(utf8ToUtf16("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", u16));
    EXPECT_EQ(u16, (std::u16string{u'a', 0x00E9, 0x4E2D, 0xD83D, 0xDE00}));
    std::string back;
    ASSERT_TRUE(utf16ToUtf8(u16, back));
    EXPECT_EQ(back, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");

    // Covers stray, cut-off, overlong and surrogate sequences, and a byte that UTF-8 never uses.
    struct Case {
        const char* text;
    } bad[] = {{"\x80"}, {"\xC3"}, {"\xC0\x80"}, {"\xED\xA0\x80"}, {"\xE4\xB8"}, {"\xFF"}};
    for (const Case& c : bad) {
        EXPECT_FALSE(utf8ToUtf16(c.text, u16)) << c.text;
        // A failed conversion leaves the output empty, without a partial or earlier result.
        EXPECT_TRUE(u16.empty());
    }
    EXPECT_FALSE(utf16ToUtf8(std::u16string{0xD800}, back));
    EXPECT_FALSE(utf16ToUtf8(std::u16string{0xDC00, u'a'}, back));
    EXPECT_TRUE(utf8ToUtf16("", u16));
    EXPECT_TRUE(u16.empty());
}
