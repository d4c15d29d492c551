/*
 * Checks conversions between UTF-8 and UTF-16LE by evaluating Lua expressions and comparing the
 * bytes they return. Every test gets a new Lua state, in which the fixture opens the module, so
 * the expressions reach it through the global utf8. One test takes its expected bytes from the
 * iconv command, which must be installed; the other pins single values, odd input and argument
 * errors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Classes/LuaUtf8.h"
#include "tests/Classes/LuaTestState.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

class Utf8Module : public ::testing::Test {
protected:
    void SetUp() override {
        luaopen_utf8(lua.L);
        // Drops whatever the opener left, so the test body starts with an empty stack.
        lua_settop(lua.L, 0);
    }

    LuaTestState lua;
};

}  // namespace

TEST_F(Utf8Module, AgreesWithIconvOnCjkText) {
    // Chinese, Japanese, Korean, full-width punctuation and a character beyond 16 bits.
    const std::string text =
        "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6\xEF\xBC\x8C\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
        "\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x80\x81\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 mixed ASCII "
        "\xF0\x9F\x98\x80";
    testsupport::TempDir tmp;
    testsupport::writeFile(tmp.file("in.txt"), text);
    // Naming the byte order makes iconv write no byte order mark, which would break the exact
    // comparison below.
    ASSERT_EQ(testsupport::runCommand("iconv -f UTF-8 -t UTF-16LE " + tmp.file("in.txt") + " > " + tmp.file("out.bin")),
              0);
    std::string units = testsupport::readText(tmp.file("out.bin"));
    ASSERT_FALSE(units.empty());

    lua.setGlobal("text", text);
    lua.setGlobal("units", units);
    EXPECT_EQ(lua.value("utf8.utf8_to_utf16(text)"), units);
    EXPECT_EQ(lua.value("utf8.utf16_to_utf8(units)"), text);
}

TEST_F(Utf8Module, CharacterUnitsAndEdgeCases) {
    // Units come low byte first: 0x4E2D is the bytes 2D 4E.
    EXPECT_EQ(lua.value("utf8.utf16_char(0x4E2D)"), "\x2D\x4E");
    EXPECT_EQ(lua.value("utf8.utf16_to_utf8(utf8.utf16_char(0x4E2D))"), "\xE4\xB8\xAD");
    EXPECT_EQ(lua.value("utf8.utf16_char(0x12345)"), "\x45\x23");  // the low 16 bits
    EXPECT_EQ(lua.value("utf8.utf16_char(-1)"), "\xFF\xFF");
    EXPECT_EQ(lua.value("#utf8.utf8_to_utf16('')"), "0");
    // The last argument is converted.
    EXPECT_EQ(lua.value("utf8.utf8_to_utf16('ignored', 'ab')"), std::string("a\0b\0", 4));
    // The explicit length keeps the unit's zero high byte, where a plain literal would end.
    EXPECT_EQ(lua.value("utf8.utf16_char(1, 0x41)"), std::string("A\0", 2));
    // A last odd byte is ignored; what the engine rejects gives "".
    EXPECT_EQ(lua.value("utf8.utf16_to_utf8('A\\0B')"), "A");
    // Bytes 00 D8 form the unit 0xD800, with no low surrogate after it.
    EXPECT_EQ(lua.value("utf8.utf16_to_utf8('\\0\\216')"), "");  // a lone high surrogate
    EXPECT_EQ(lua.value("utf8.utf8_to_utf16('\\255abc')"), "");
    EXPECT_THAT(lua.value("select(2, pcall(utf8.utf8_to_utf16))"), isArgumentError("#1", "(string expected, got no value)"));
    EXPECT_THAT(lua.value("select(2, pcall(utf8.utf16_char, 'x'))"), isArgumentError("#1", "(number expected, got string)"));
}
