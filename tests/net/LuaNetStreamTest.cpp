// The Lua module NetStream in the script engine's own state, and binary table files made
// by a writer on the test side.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

// Runs Lua snippets in one script state and compares the results as text with what the NetStream
// calls should give. The fixture's run executes statements and gives an empty text on success,
// eval gives an expression's value as text, and error gives the message of a failing snippet.
// Globals set by run stay visible to later calls in the same test, so the set-up comes first. For
// table files, XMLBinWriter builds the bytes in memory, a temporary directory holds them and
// loadXMLBin turns them into Lua tables.
class LuaNetStreamTest : public testsupport::ScriptEngineFixture {};

// Binary table files, little-endian, as the game's tools write them.
class XMLBinWriter {
public:
    // The writers copy a value's bytes straight from memory, so the layout above needs a
    // little-endian host. Each returns the writer, and in a chain the bytes land in the order of
    // the calls.
    XMLBinWriter& u8(uint8_t v) { return raw(&v, 1); }
    XMLBinWriter& i8(int8_t v) { return raw(&v, 1); }
    XMLBinWriter& i16(int16_t v) { return raw(&v, 2); }
    XMLBinWriter& u32(uint32_t v) { return raw(&v, 4); }
    XMLBinWriter& f32(float v) { return raw(&v, 4); }
    XMLBinWriter& f64(double v) { return raw(&v, 8); }
    XMLBinWriter& str(const std::string& s) {
        i16(static_cast<int16_t>(s.size()));
        return raw(s.data(), s.size());
    }
    // Header text, the unused value and the column descriptors.
    XMLBinWriter& header(const std::vector<std::pair<std::string, uint8_t>>& columns) {
        // Each descriptor is the column's name and one kind byte, so {"id", 3} becomes 02 00 'i'
        // 'd' 03. Rows carry no names, so their cells have to follow this order. After the header
        // come a 32-bit group count and a 32-bit row count for each group.
        str("table");
        i16(0);
        i16(static_cast<int16_t>(columns.size()));
        for (const auto& c : columns) str(c.first).u8(c.second);
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    XMLBinWriter& raw(const void* p, size_t n) {
        m_bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string m_bytes;
};

}  // namespace

TEST_F(LuaNetStreamTest, EveryTypeRoundTrips) {
    // The values are written before the first is read, so one read with the wrong width would
    // shift those after it, and left would not end at 0. tostring is needed because table.concat
    // refuses booleans. out and left are globals so that the eval calls below can see them.
    ASSERT_EQ(run(R"(
        local s = NetStream.new()
        local values = {
            {1, true}, {1, false}, {2, 255}, {3, -128}, {4, -32768}, {5, 65535},
            {6, -2147483648}, {7, -1}, {8, 1.5}, {9, -1234567890123}, {10, "text"},
            {11, 0.1}, {13, "00000000000000ff"}, {13, "ffffffffffffffff"},
        }
        for _, v in ipairs(values) do NetStream.writeValue(s, v[1], v[2]) end
        out = {}
        for i, v in ipairs(values) do out[i] = tostring(NetStream.readValue(s, v[1])) end
        out = table.concat(out, " ")
        left = NetStream.getReadSize(s)
        NetStream.delete(s)
    )"), "");
    EXPECT_EQ(eval("out"),
              "true false 255 -128 -32768 65535 -2147483648 -1 1.5 -1234567890123 text 0.1 "
              "00000000000000ff ffffffffffffffff");
    EXPECT_EQ(eval("left"), "0");
}

// Statements are wrapped in a function called on the spot, since eval takes an expression. reset
// rewinds reading and keeps the data, so the four FF bytes of -1 are read again as two values of
// 65535. A type 10 string is stored with two bytes besides its text: 'ab\0cd' takes 2 + 5 = 7
// bytes, so the cut at the zero byte happens on reading. The last result, 442, is the length 4 (2
// + 2) followed by the text 42.
TEST_F(LuaNetStreamTest, TheDocumentedEdgeCases) {
    // Type 7 -1 reads back -1; the same four bytes as two type-5 values.
    EXPECT_EQ(eval("(function() local s = NetStream.new() NetStream.writeValue(s, 7, -1) "
                   "local a = NetStream.readValue(s, 7) NetStream.reset(s) "
                   "local b, c = NetStream.readValue(s, 5), NetStream.readValue(s, 5) "
                   "NetStream.delete(s) return a .. ' ' .. b .. ' ' .. c end)()"),
              "-1 65535 65535");
    // Type 13 on eight FF bytes, on 255, and the text 0x1F (x and F skipped: 1).
    EXPECT_EQ(eval("(function() local s = NetStream.new('\\255\\255\\255\\255\\255\\255\\255\\255') "
                   "local r = NetStream.readValue(s, 13) NetStream.delete(s) return r end)()"),
              "ffffffffffffffff");
    EXPECT_EQ(eval("(function() local s = NetStream.new() NetStream.writeValue(s, 9, 255) "
                   "local r = NetStream.readValue(s, 13) NetStream.delete(s) return r end)()"),
              "00000000000000ff");
    EXPECT_EQ(eval("(function() local s = NetStream.new() NetStream.writeValue(s, 13, '0x1F') "
                   "local r = NetStream.readValue(s, 9) NetStream.delete(s) return r end)()"),
              "1");
    // new("123") is an empty stream of capacity 123; a string holds its bytes.
    EXPECT_EQ(eval("(function() local s = NetStream.new('123') local r = NetStream.getWriteSize(s) "
                   "NetStream.delete(s) local t = NetStream.new('abc') r = r .. ' ' .. NetStream.getReadData(t) "
                   "NetStream.delete(t) return r end)()"),
              "0 abc");
    // A string is cut at its first zero byte; reset makes read size equal write size.
    EXPECT_EQ(eval("(function() local s = NetStream.new() NetStream.writeValue(s, 10, 'ab\\0cd') "
                   "local r = NetStream.readValue(s, 10) NetStream.reset(s) "
                   "r = r .. ' ' .. NetStream.getReadSize(s) .. '=' .. NetStream.getWriteSize(s) "
                   "NetStream.delete(s) return r end)()"),
              "ab 7=7");
    // Past the end: zeros, false, empty strings.
    EXPECT_EQ(eval("(function() local s = NetStream.new() local r = tostring(NetStream.readValue(s, 6)) .. "
                   "tostring(NetStream.readValue(s, 1)) .. '[' .. NetStream.readValue(s, 10) .. ']' .. "
                   "NetStream.readValue(s, 13) NetStream.delete(s) return r end)()"),
              "0false[]0000000000000000");
    // Numbers written as strings take their text form; data getters are binary-safe.
    EXPECT_EQ(eval("(function() local s = NetStream.new() NetStream.writeValue(s, 10, 42) "
                   "local r = #NetStream.getWriteData(s) .. NetStream.readValue(s, 10) NetStream.delete(s) return r end)()"),
              "442");
}

TEST_F(LuaNetStreamTest, NewValueGivesDefaultsForNil) {
    // The expected text is false for type 1, 0 for type 6, nothing between the brackets for type
    // 10, 0 for type 13 and the given 9. The default for type 13 is a single 0, unlike the 16
    // zeros readValue gives past the end.
    EXPECT_EQ(eval("tostring(NetStream.newValue(1, nil)) .. NetStream.newValue(6, nil) .. '[' .. "
                   "NetStream.newValue(10, nil) .. ']' .. NetStream.newValue(13, nil) .. NetStream.newValue(6, 9)"),
              "false0[]09");
    EXPECT_EQ(eval("NetStream.new({})"), "userdata: (nil)");
}

// A type 12 value starts with two little-endian 16-bit lengths: 03 00 is 3 and FF FF is -1. The
// sub-stream needs its own delete.
TEST_F(LuaNetStreamTest, CompressedSubStreams) {
    // packed 3, raw -1: stored bytes; packed 0: no sub-stream.
    EXPECT_EQ(eval("(function() local s = NetStream.new('\\3\\0\\255\\255xyz') local sub = NetStream.readValue(s, 12) "
                   "local r = NetStream.getReadData(sub) NetStream.delete(sub) NetStream.delete(s) return r end)()"),
              "xyz");
    // pcall catches the error so that the stream can be deleted before the error is raised again.
    // Level 0 keeps Lua from adding a source position, which would spoil the exact comparison.
    EXPECT_EQ(error("local s = NetStream.new('\\0\\0\\0\\0') local ok, e = pcall(NetStream.readValue, s, 12) "
                    "NetStream.delete(s) error(e, 0)"),
              "_read_value PT_CompressStream : argument type[12] is wrong");
}

TEST_F(LuaNetStreamTest, ErrorTexts) {
    ASSERT_EQ(run("S = NetStream.new()"), "");
    // The number in brackets has two meanings. With LUA_TNUMBER in the text it is the rejected
    // value type, such as 14; otherwise it is the Lua type of the argument, 4 for a string and 5
    // for a table.
    struct Case {
        const char* code;
        const char* message;
    } cases[] = {
        {"NetStream.delete(nil)", "bad argument #1 to 'delete' (is not a NetStream)"},
        {"NetStream.getReadSize(5)", "bad argument #1 to 'getReadSize' (is not a NetStream)"},
        {"NetStream.readValue(S, 'x')",
         "bad argument #2 to 'readValue' (_read_value : argument type [4] is wrong)"},
        {"NetStream.readValue(S, 14)", "_read_value LUA_TNUMBER : argument type[14] is wrong"},
        {"NetStream.writeValue(S, {}, 1)", "_write_value : argument type[5] is wrong"},
        {"NetStream.writeValue(S, 12, 1)", "_write_value LUA_TNUMBER : argument type[12] is wrong"},
        {"NetStream.writeValue(S, 0, 1)", "_write_value LUA_TNUMBER : argument type[0] is wrong"},
        {"NetStream.writeValue(S, 10, {})", "_write_value PT_String is 0x00000000"},
        {"NetStream.writeValue(S, 13, true)", "_write_value PT_RealInt64 is 0x00000000"},
        {"NetStream.newValue('1', nil)", "_new_value : argument type [4] is wrong"},
        {"NetStream.newValue(12, nil)", "_new_value LUA_TNUMBER : argument type[12] is wrong"},
        {"NetStream.loadXMLBin('/no/such/file.bin')", "cannot open XMLBin file[/no/such/file.bin]"},
    };
    for (const Case& c : cases) EXPECT_EQ(error(c.code), c.message) << c.code;
    EXPECT_EQ(run("NetStream.delete(S)"), "");
}

TEST_F(LuaNetStreamTest, OnlyLiveStreamsAreUsed) {
    // A deleted stream, a sub-stream after its delete and a light userdata that is no
    // stream at all.
    ASSERT_EQ(run("gone = NetStream.new('abc') NetStream.delete(gone) "
                  "local s = NetStream.new('\\3\\0\\255\\255xyz') sub = NetStream.readValue(s, 12) "
                  "NetStream.delete(s) NetStream.delete(sub)"),
              "");
    int notAStream = 0;
    lua_pushlightuserdata(L, &notAStream);
    lua_setglobal(L, "foreign");
    // These pointers have the right Lua type, so the message differs from the "is not a NetStream"
    // given for nil or a number. A second delete has to end in the same error.
    for (const char* use : {"NetStream.getReadData(gone)", "NetStream.delete(gone)", "NetStream.getWriteSize(sub)",
                            "NetStream.readValue(foreign, 6)", "NetStream.writeValue(foreign, 6, 1)",
                            "NetStream.delete(foreign)"})
        EXPECT_EQ(error(use), "invalid NetStream") << use;
    EXPECT_EQ(notAStream, 0);
}

TEST_F(LuaNetStreamTest, LoadXMLBinReadsEveryColumnKind) {
    testsupport::TempDir dir;
    XMLBinWriter w;
    // The kind decides how a cell is laid out: 1 and 9 are strings, 2 a byte, 3 a double, 4 a
    // value with its own tag byte, 5 two floats for x and y, and 6 three bytes for r, g and b.
    w.header({{"name", 1}, {"alive", 2}, {"score", 3}, {"extra", 4}, {"pos", 5}, {"tint", 6}, {"label", 9}});
    w.u32(2);  // two groups: their rows end up in one array
    w.u32(1);
    w.str("hero").u8(1).f64(2.5);
    w.i8(4).u32(2).i8(1).str("k").i8(3).f64(7).i8(3).f64(1).i8(4).u32(0);  // {k = 7, [1] = {}}
    w.f32(1.5f).f32(-2).u8(10).u8(20).u8(30).str("L");
    w.u32(1);
    // The 2 in the alive column has to load as false, so the flag is not a plain test for
    // non-zero.
    w.str("foe").u8(2).f64(-1);
    w.i8(1).str("plain");
    w.f32(0).f32(0).u8(0).u8(0).u8(0).str("M");
    std::string path = dir.file("table.bin");
    testsupport::writeFile(path, w.bytes());

    ASSERT_EQ(run("rows = NetStream.loadXMLBin('" + path + "')"), "");
    EXPECT_EQ(eval("#rows"), "2");
    EXPECT_EQ(eval("rows[1].name .. tostring(rows[1].alive) .. rows[1].score .. rows[1].label"), "herotrue2.5L");
    EXPECT_EQ(eval("rows[1].extra.k .. type(rows[1].extra[1]) .. #rows[1].extra[1]"), "7table0");
    EXPECT_EQ(eval("rows[1].pos.x .. ',' .. rows[1].pos.y"), "1.5,-2");
    EXPECT_EQ(eval("rows[1].tint.r .. ',' .. rows[1].tint.g .. ',' .. rows[1].tint.b"), "10,20,30");
    EXPECT_EQ(eval("rows[2].name .. tostring(rows[2].alive) .. rows[2].extra .. rows[2].label"), "foefalseplainM");
}

TEST_F(LuaNetStreamTest, LoadXMLBinEmptyTruncatedAndBrokenFiles) {
    testsupport::TempDir dir;
    // No columns, one group of two rows: two empty tables.
    XMLBinWriter empty;
    empty.header({}).u32(1).u32(2);
    testsupport::writeFile(dir.file("empty.bin"), empty.bytes());
    EXPECT_EQ(eval("(function() local r = NetStream.loadXMLBin('" + dir.file("empty.bin") +
                   "') return #r .. (next(r[1]) == nil and next(r[2]) == nil and 'e' or 'x') end)()"),
              "2e");

    // Counts far beyond the data: reading stops at its end.
    XMLBinWriter truncated;
    // A row here is one double of eight bytes, so the 16 bytes present make two rows, which are
    // returned without an error. 4000000000 is also beyond a signed 32-bit integer.
    truncated.header({{"id", 3}}).u32(1000000).u32(4000000000u).f64(1).f64(2);
    testsupport::writeFile(dir.file("truncated.bin"), truncated.bytes());
    EXPECT_EQ(eval("#NetStream.loadXMLBin('" + dir.file("truncated.bin") + "')"), "2");

    // Empty rows are bounded too: not four billion tables.
    XMLBinWriter emptyRows;
    // Rows without columns use up no data, so the end of the file can't stop the loop over them
    // and a separate limit has to.
    emptyRows.header({}).u32(1).u32(4000000000u);
    testsupport::writeFile(dir.file("rows.bin"), emptyRows.bytes());
    EXPECT_EQ(run("local r = NetStream.loadXMLBin('" + dir.file("rows.bin") + "') assert(#r < 100)"), "");

    // An unknown kind is an error naming the file; deep nesting is capped.
    XMLBinWriter unknown;
    unknown.header({{"bad", 12}}).u32(1).u32(1).u8(0);
    testsupport::writeFile(dir.file("unknown.bin"), unknown.bytes());
    EXPECT_EQ(error("NetStream.loadXMLBin('" + dir.file("unknown.bin") + "')"),
              "XMLBin file[" + dir.file("unknown.bin") + "]: unknown value kind [12]");
    XMLBinWriter deep;
    deep.header({{"deep", 4}}).u32(1).u32(1);
    // Each turn opens a table of one pair and writes only its key i; the tag 4 of the next turn
    // starts the value for that key. That nests the tables 1000 deep, and the limit has to strike
    // before the data runs out.
    for (int i = 0; i < 1000; ++i) deep.i8(4).u32(1).i8(3).f64(i);
    testsupport::writeFile(dir.file("deep.bin"), deep.bytes());
    EXPECT_EQ(error("NetStream.loadXMLBin('" + dir.file("deep.bin") + "')"),
              "XMLBin file[" + dir.file("deep.bin") + "]: values nested too deeply");
    // The state is still usable after the errors.
    EXPECT_EQ(eval("#NetStream.loadXMLBin('" + dir.file("empty.bin") + "')"), "2");
}
