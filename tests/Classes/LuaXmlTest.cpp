/*
 * Parses documents with the xml module from Lua, and with its tokenizer directly, and compares the
 * results as text. A Lua helper loaded by the fixture turns nested element tables into one line,
 * so a whole tree can be checked with a single string comparison. Every test has its own Lua
 * state, but the codes used by encode and eval belong to the process, so a registered code stays
 * in force for later tests. The comparison with ElementTree needs python3 on the machine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Classes/LuaXml.h"
#include "Classes/LuaXmlTokenizer.h"
#include "tests/Classes/LuaTestState.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

// dump(e): tag{attributes sorted by name}[content], text in double quotes.
const char kDump[] = R"(
function dump(e)
  if type(e) ~= 'table' then return '"' .. e .. '"' end
  local names = {}
  for k in pairs(e) do if type(k) == 'string' then names[#names + 1] = k end end
  table.sort(names)
  local attributes = {}
  for _, k in ipairs(names) do attributes[#attributes + 1] = k .. '="' .. e[k] .. '"' end
  local content = {}
  for i = 1, #e do content[#content + 1] = dump(e[i]) end
  return tostring(rawget(e, 0)) .. '{' .. table.concat(attributes, ',') .. '}[' .. table.concat(content, ',') .. ']'
end
function dumpAll(...)
  local out = {}
  for i = 1, select('#', ...) do out[i] = dump(select(i, ...)) end
  return table.concat(out, ' | ')
end
)";

// Gives each test a state with the xml module opened, an empty stack and the Lua functions dump
// and dumpAll defined as globals.
class XmlModule : public ::testing::Test {
protected:
    void SetUp() override {
        luaopen_LuaXML_lib(lua.L);
        lua_settop(lua.L, 0);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the dump functions.
        ASSERT_EQ(lua.run(kDump), "");
    }

    // The dump of every table eval returns for the document.
    std::string evalDump(const std::string& document) {
        // The document travels as a global and not as part of the expression, so its quotes,
        // brackets and control bytes need no Lua escaping.
        lua.setGlobal("document", document);
        return lua.value("dumpAll(xml.eval(document))");
    }

    LuaTestState lua;
};

// One row of the document table: expected is the dumpAll text, with " | " between the tables when
// eval returns more than one.
struct Case {
    const char* name;
    const char* document;
    const char* expected;
};

}  // namespace

TEST_F(XmlModule, DocumentsBecomeNestedTables) {
    // Some rows need a second look. With a wrong close tag, </c> closes b, so y lands in a. When a
    // document ends early, every element still open is returned, outermost first: b shows up once
    // inside a and once by itself. Decoding gives up at the first short reference, so &#067; stays
    // as written after &#66; although it has three digits. A reference stands for one byte, not a
    // character: &#200; becomes the single byte C8.
    const Case cases[] = {
        {"text", "<a>text</a>", R"(a{}["text"])"},
        {"comments and processing instructions are skipped",
         "<?xml version=\"1.0\"?><!-- head --><a><!-- inner -->x<?pi data?></a>", R"(a{}["x"])"},
        {"a comment inside text joins the text around it", "<a>ab<!-- c -->cd</a>", R"(a{}["abcd"])"},
        {"declarations are skipped", "<!DOCTYPE a><a>x</a>", R"(a{}["x"])"},
        {"CDATA is one untrimmed piece, decoded", "<a>before<![CDATA[ <b>&amp; ]]>after</a>",
         R"(a{}["before"," <b>& ","after"])"},
        {"CDATA first in an element", "<a><![CDATA[x<y]]></a>", R"(a{}["x<y"])"},
        {"an empty CDATA adds nothing", "<a><![CDATA[]]>x</a>", R"(a{}["x"])"},
        {"pieces are trimmed, inner white space kept", "<a> \t\r\n hello  \n world \t\n</a>",
         "a{}[\"hello  \n world\"]"},
        {"self-closing element has no content", "<a><b x=\"1\" y='2'/></a>", R"(a{}[b{x="1",y="2"}[]])"},
        {"a self-closing root", "<root/>", "root{}[]"},
        {"content keeps document order", "<r>one<c/>two<d>three</d>four</r>",
         R"(r{}["one",c{}[],"two",d{}["three"],"four"])"},
        {"a wrong close tag closes the innermost element", "<a><b>x</c>y</a>", R"(a{}[b{}["x"],"y"])"},
        {"references need exactly three digits", "<a>&#065;&#66</a>", R"(a{}["A&#66"])"},
        {"decoding stops at the first short reference", "<a>&#065;&#66;&#067;</a>", R"(a{}["A&#66;&#067;"])"},
        {"default entities", "<a>&lt;t&gt; &quot;q&quot; &apos;s&apos; &amp;amp;</a>", R"(a{}["<t> "q" 's' &amp;"])"},
        {"attribute values are decoded", "<a t=\"&lt;&amp;&#200;\" u='x y' flag>", "a{t=\"<&\xC8\",u=\"x y\"}[]"},
        {"quotes keep > and / inside values", "<a href=\"x/y>z\">t</a>", R"(a{href="x/y>z"}["t"])"},
        {"tag names are not decoded", "<a&amp;b/>", "a&amp;b{}[]"},
        {"attributes across lines", "<a\n  x=\"1\"\n  y=\"2\"\n>t</a>", R"(a{x="1",y="2"}["t"])"},
        {"text before the root is ignored", "junk<a>x</a>", R"(a{}["x"])"},
        {"nothing after the root is read", "<a/><b/>", "a{}[]"},
        {"a document that ends early returns the open elements", "<a><b>text", R"(a{}[b{}["text"]] | b{}["text"])"},
        {"an empty document returns nothing", "", ""},
        {"text bytes that equal the marker bytes stay text", "<a>\x1b</a><b>", "a{}[\"\x1b\"]"},
    };
    // A mismatch does not end the loop; the remaining rows still run, and the name tells which one
    // failed.
    for (const Case& c : cases) EXPECT_EQ(evalDump(c.document), c.expected) << c.name;
}

TEST_F(XmlModule, ElementsGetTheModuleAsIndexAndItsStrAsToString) {
    // Index 0 of an element holds its tag, which this replacement str reads.
    ASSERT_EQ(lua.run("xml.str = function(e) return 'element ' .. e[0] end\n"
                      "root = xml.eval('<a><b/></a>')"),
              "");
    EXPECT_EQ(lua.value("tostring(root)"), "element a");
    EXPECT_EQ(lua.value("tostring(root[1])"), "element b");
    // The element has no eval field of its own, so the lookup falls through to the module table.
    EXPECT_EQ(lua.value("root.eval == xml.eval"), "true");
    // Each element has a metatable of its own, so a change to one element's metatable leaves its
    // parent and children alone.
    EXPECT_EQ(lua.value("getmetatable(root) ~= getmetatable(root[1])"), "true");
    // Without xml.str the plain form is used.
    ASSERT_EQ(lua.run("xml.str = nil; plain = xml.eval('<a/>')"), "");
    // Lua's plain form is "table: " and an address that differs between runs, so only the first
    // six characters are compared.
    EXPECT_EQ(lua.value("tostring(plain):sub(1, 6)"), "table:");
    // eval clears the stack: only the tables come back.
    EXPECT_EQ(lua.value("select('#', xml.eval('<a>', 1, 2, 3))"), "1");
}

TEST_F(XmlModule, AnUnclosedDeepDocumentReturnsEveryOpenElement) {
    // Every open element is a separate return value, so the Lua stack has to hold 100000 of them
    // at once.
    EXPECT_EQ(lua.value("select('#', xml.eval(string.rep('<a>', 100000)))"), "100000");
    // Results run from the outermost element to the innermost, so number 100000 is b, and [1] is
    // its text.
    EXPECT_EQ(lua.value("select(100000, xml.eval(string.rep('<a>', 99999) .. '<b>x'))[1]"), "x");
}

TEST_F(XmlModule, EvalReadsUserdataText) {
    lua_State* L = lua.L;
    // A full userdata without a NUL: at most its size is read.
    const char bytes[] = {'<', 'a', '>', 'x', 'y'};
    // The block is exactly five bytes long with no terminator, so reading has to stop at the
    // userdata's size. The element is still open there and comes back with the text xy.
    void* block = lua_newuserdata(L, sizeof bytes);
    memcpy(block, bytes, sizeof bytes);
    // The global also keeps the block referenced, so the garbage collector cannot free it before
    // eval reads it.
    lua_setglobal(L, "block");
    EXPECT_EQ(lua.value("dumpAll(xml.eval(block))"), R"(a{}["xy"])");
    // A light userdata is NUL-terminated text.
    static const char text[] = "<a><b/>z</a>";
    // Lua stores only the address of a light userdata, so the text must stay alive until eval has
    // run; static storage ensures that.
    lua_pushlightuserdata(L, const_cast<char*>(text));
    lua_setglobal(L, "light");
    EXPECT_EQ(lua.value("dumpAll(xml.eval(light))"), R"(a{}[b{}[],"z"])");
    EXPECT_THAT(lua.value("select(2, pcall(xml.eval, {}))"), isArgumentError("#1", "(string expected, got table)"));
}

TEST_F(XmlModule, EncodeTakesExactlyOneText) {
    EXPECT_EQ(lua.value("xml.encode([[<a href=\"x\">Tom & 'Jerry'</a>]])"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; &apos;Jerry&apos;&lt;/a&gt;");
    // Bytes beyond ASCII are encoded one by one: the two UTF-8 bytes C3 A9 give 195 and 169, not
    // one reference for the character.
    EXPECT_EQ(lua.value("xml.encode('caf\\195\\169')"), "caf&#195;&#169;");
    EXPECT_EQ(lua.value("xml.encode(12)"), "12");
    // With no argument or with two, encode returns no value at all; a returned nil would count as
    // 1 here.
    EXPECT_EQ(lua.value("select('#', xml.encode())"), "0");
    EXPECT_EQ(lua.value("select('#', xml.encode('a', 'b'))"), "0");
}

TEST_F(XmlModule, RandomBytesSurviveEncodeThenEval) {
    // The fixed seed yields the same texts on every run, so a reported round number is enough to
    // reproduce a failure.
    std::mt19937 random(20240607);
    std::string problems;
    for (int round = 0; round < 400; ++round) {
        size_t length = random() % 80;
        std::string text;
        for (size_t i = 0; i < length; ++i) text += static_cast<char>(random() % 256);
        lua.setGlobal("text", text);
        // An empty or all-blank text leaves the element without content, so [1] is nil and the
        // empty string takes its place.
        ASSERT_EQ(lua.run("back = xml.eval('<a>' .. xml.encode(text) .. '</a>')[1] or ''"), "");
        lua_getglobal(lua.L, "back");
        size_t backLength = 0;
        // The length is fetched too because the random bytes can include NUL.
        const char* back = lua_tolstring(lua.L, -1, &backLength);
        std::string restored(back, backLength);
        lua_pop(lua.L, 1);
        // Pieces are trimmed of the four blanks at both ends.
        size_t first = text.find_first_not_of(" \t\r\n");
        // Trimming is the only loss the round trip may have. For " \tab c\n" the first kept index
        // is 2 and the last is 5, so four characters, "ab c", are expected.
        std::string expected = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
        if (restored != expected) problems += "round " + std::to_string(round) + "\n";
    }
    EXPECT_EQ(problems, "");
}

TEST_F(XmlModule, RegisteredCodesAreSharedByEveryState) {
    // This lasts as long as the process, and bytes that already have a code are refused, so the
    // bytes C2 A9 must not be registered by another test.
    ASSERT_EQ(lua.run("xml.registerCode('\\194\\169', '&copy;')"), "");
    EXPECT_EQ(lua.value("xml.encode('\\194\\169 2024 & more')"), "&copy; 2024 &amp; more");
    // Decoding makes a single pass: &amp;copy; becomes the text &copy; and is not turned into the
    // sign as well.
    EXPECT_EQ(lua.value("xml.eval('<a>&copy;&amp;copy;</a>')[1]"), "\xC2\xA9&copy;");

    LuaTestState other;  // a state opened later, as after a restart
    luaopen_LuaXML_lib(other.L);
    EXPECT_EQ(other.value("xml.encode('\\194\\169')"), "&copy;");
    // The bytes to be replaced decide what counts as a duplicate: a new code for them is refused
    // too, for registered entries and, below, for the default ones.
    EXPECT_EQ(other.value("select(2, pcall(xml.registerCode, '\\194\\169', '&c;'))"),
              "LuaXml ERROR: code already exists.");
    EXPECT_EQ(other.value("select(2, pcall(xml.registerCode, '&', '&and;'))"), "LuaXml ERROR: code already exists.");
    EXPECT_EQ(other.value("select(2, pcall(xml.registerCode, '', '&empty;'))"), "LuaXml ERROR: code must not be empty.");
    EXPECT_EQ(other.value("select(2, pcall(xml.registerCode, '\\1', ''))"), "LuaXml ERROR: code must not be empty.");
    // The refused registration left nothing behind: byte 1 still passes through unchanged.
    EXPECT_EQ(other.value("xml.encode('\\1')"), "\x01");
}

TEST_F(XmlModule, LoadReadsThroughTheSharedFileUtility) {
    // The shared file utility here is the engine's plain one, which opens absolute paths.
    testsupport::TempDir tmp;
    testsupport::writeFile(tmp.file("settings.xml"),
                           "<settings version=\"2\"><item id=\"a\">first</item><item id=\"b\"/></settings>");
    lua_pushstring(lua.L, tmp.path().c_str());
    lua_setglobal(lua.L, "dir");
    EXPECT_EQ(lua.value("dumpAll(xml.load(dir .. '/settings.xml'))"),
              R"(settings{version="2"}[item{id="a"}["first"],item{id="b"}[]])");
    // The message quotes the path as the script gave it.
    EXPECT_EQ(lua.value("select(2, pcall(xml.load, dir .. '/missing.xml'))"),
              "LuaXml ERROR: \"" + tmp.file("missing.xml") + "\" file error or file not found!");
    // A file's text ends at its first NUL.
    testsupport::writeFile(tmp.file("nul.xml"), std::string("<a>x</a>\0<b/>", 13));
    EXPECT_EQ(lua.value("dumpAll(xml.load(dir .. '/nul.xml'))"), R"(a{}["x"])");
}

TEST_F(XmlModule, AgreesWithPythonElementTree) {
    // The only numeric reference here is below 128, where the module's byte values and XML's
    // character numbers mean the same.
    const std::vector<std::string> documents = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- game settings -->\n"
        "<config name=\"main\" lang='zh'>\n"
        "  <server host=\"127.0.0.1\" port=\"8080\"/>\n"
        "  <title>\xE4\xB8\xAD\xE6\x96\x87 &amp; English</title>\n"
        "  <items>\n"
        "    <item id=\"1\" label=\"&lt;sword&gt;\">A &quot;sharp&quot; one</item>\n"
        "    <item id=\"2\" label=\"shield\"/>\n"
        "  </items>\n"
        "</config>\n",
        "<p>Mixed <b>bold</b> and <i>italic <u>under</u> tail</i> end.</p>",
        "<!DOCTYPE r>\n<r><a x='1' y=\"two words\" z=\"&apos;q&apos;\"><b/><c>  spaced   text  </c></a>"
        "<!-- between --><d>&#065;BC</d></r>",
    };
    testsupport::TempDir tmp;
    std::string files;
    std::string ours;
    for (size_t i = 0; i < documents.size(); ++i) {
        std::string path = tmp.file("doc" + std::to_string(i) + ".xml");
        testsupport::writeFile(path, documents[i]);
        files += " " + path;
        // The newline matches the one the script writes after each document; both sides go through
        // the files in the same order.
        ours += evalDump(documents[i]) + "\n";
    }
    std::string script = tmp.file("dump.py");
    // The script writes the same form as dump: attributes sorted by name, pieces trimmed of the
    // same four blanks, empty pieces dropped. ElementTree stores the text behind a child in that
    // child's tail, so adding e.text first and then each child with its tail restores document
    // order: the p document starts with "Mixed", b{}["bold"], "and". Output goes out as raw UTF-8
    // bytes, so the locale has no influence.
    testsupport::writeFile(script,
                           "import sys, xml.etree.ElementTree as ET\n"
                           "def q(s): return '\"' + s + '\"'\n"
                           "def dump(e):\n"
                           "    attrs = ','.join(k + '=' + q(e.attrib[k]) for k in sorted(e.attrib))\n"
                           "    content = []\n"
                           "    def add(t):\n"
                           "        t = (t or '').strip(' \\t\\r\\n')\n"
                           "        if t: content.append(q(t))\n"
                           "    add(e.text)\n"
                           "    for c in e:\n"
                           "        content.append(dump(c))\n"
                           "        add(c.tail)\n"
                           "    return e.tag + '{' + attrs + '}[' + ','.join(content) + ']'\n"
                           "for path in sys.argv[1:]:\n"
                           "    sys.stdout.buffer.write(dump(ET.parse(path).getroot()).encode('utf-8') + b'\\n')\n");
    EXPECT_EQ(testsupport::commandOutput("python3 " + script + files), ours);
}

// Markers are recorded as # and their kind, text tokens as their bytes. In this document 28 comes
// before a tag name, 29 ends a start tag that has content, and 27 closes an element, for both <b/>
// and </a>. The name in a close tag produces no token, which is why a wrong close tag simply
// closes the innermost element. An attribute stays one token with its quotes, even with a blank
// inside.
TEST(XmlTokenizer, MarkersAndTextTokens) {
    std::string document = "<a x=\"1 2\">t<![CDATA[c]]><b/></a>";
    LuaXmlTokenizer tokens(document.data(), document.size());
    std::vector<std::string> seen;
    LuaXmlTokenizer::Token token;
    while (tokens.next(token)) {
        if (token.kind == LuaXmlTokenizer::Text)
            seen.push_back(std::string(token.data, token.size));
        else
            seen.push_back("#" + std::to_string(token.kind));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"#28", "a", "x=\"1 2\"", "#29", "t", "c", "#28", "b", "#27", "#27"}));
}
