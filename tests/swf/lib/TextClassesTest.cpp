// The text classes of the class library: the CSS reader on its own (one table of rules),
// StyleSheet and TextFormat as a test-written movie uses them (with style sheets read from
// the package, refused outside it and beyond its size bound), the TextField constructor,
// Selection.setFocus, and the flash.text package of ActionScript 3 movies.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASStyleSheet.h"
#include "swf/lib/CSSReader.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/Files.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScriptLines.h"

using namespace swf;
using namespace testsupport;
using namespace swftest::script;

namespace {


// The sheet as text: styles sorted by name, each "name{property=value|...}" with its
// properties sorted, the styles joined by " ".
std::string describe(const ASStyleSheet& sheet) {
    std::vector<std::string> styles;
    for (auto it = sheet.getStyles().begin(); it != sheet.getStyles().end(); ++it) {
        std::vector<std::string> properties;
        for (auto p = it->second.m_properties.begin(); p != it->second.m_properties.end(); ++p)
            properties.push_back(std::string(p->first.c_str()) + "=" + p->second.c_str());
        std::sort(properties.begin(), properties.end());
        std::string style = std::string(it->first.c_str()) + "{";
        for (size_t i = 0; i < properties.size(); ++i) style += (i ? "|" : "") + properties[i];
        styles.push_back(style + "}");
    }
    std::sort(styles.begin(), styles.end());
    std::string out;
    for (size_t i = 0; i < styles.size(); ++i) out += (i ? " " : "") + styles[i];
    return out;
}

// A movie with the clip "mc" (an empty sprite) whose frame 1 runs the script; an
// ActionScript 3 movie (without bytecode) when asked.
std::vector<uint8_t> movieBytes(const std::vector<uint8_t>& script, bool as3 = false) {
    SwfWriter movie;
    movie.setVersion(as3 ? 10 : 8);
    if (as3) movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDefineSprite, defineSpriteBody(1, 1, spriteTags({{kTagShowFrame, {}}, {kTagEnd, {}}})));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 1, "mc"));
    if (!as3) movie.addTag(kTagDoAction, doActionBody(script));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class TextClasses : public swftest::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_savedSearchPaths = files->getSearchPaths();
        files->addSearchPath((m_host.directory() + "/").c_str());
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(m_savedSearchPaths);
        RuntimeFixture::TearDown();
    }
    void runLines(const std::vector<ScriptLine>& lines) {
        std::vector<std::string> expected;
        ASSERT_NE(nullptr, loadRoot(movieBytes(scriptOf(lines, &expected))));
        m_root->advance(1.0f / 24.0f, false);
        EXPECT_EQ(expected, takeTraces());
    }

    std::vector<std::string> m_savedSearchPaths;
};

}  // namespace

TEST_F(TextClasses, TheCssReaderUnderstandsClassRulesOnly) {
    struct Row {
        const char* css;
        const char* styles;
    };
    const Row rows[] = {
        // The white space before "}" belongs to the last value.
        {".title { color: #FF0000; font-size: 20 }", "title{color=#FF0000|font-size=20 }"},
        {"p { color: red } .note{font-weight:bold}", "note{font-weight=bold}"},
        // The last rule of a name wins whole.
        {".a{x:1} .a{y:2}", "a{y=2}"},
        // A "." outside a rule starts one there: the selector runs to the next "{".
        {"p { margin: 1.5em } .x{a:b}", "5em } .x{a=b}"},
        // White space after the "." stays in the name; only that before "{" goes.
        {". a \t\n{x:1}", " a{x=1}"},
        // A rule without its "}" ends the parse; the rules before it stay.
        {".a{x:1} .b{y:2", "a{x=1}"},
        {".a{x:1} .b", "a{x=1}"},
        // Names end before the white space in front of ":", start after " ", ",", ";",
        // "{", tab or newline; values start after the spaces behind ":".
        {".a{ x : 1 ;y:2}", "a{x=1 |y=2}"},
        {".a{b,c:1}", "a{c=1}"},
        {".a{\n\tcolor:\tred}", "a{color=\tred}"},
        {".e{}", "e{}"},
        {"", ""},
        {"no rules at all", ""},
    };
    smart_ptr<ASStyleSheet> sheet = new ASStyleSheet(player());
    for (const Row& row : rows) {
        CSSReader::parse(*sheet, row.css);
        EXPECT_EQ(row.styles, describe(*sheet)) << row.css;
    }
    // Styles and properties are found without regard to case; a new text replaces them.
    CSSReader::parse(*sheet, ".Title{Color:red}");
    const ASStyleSheet::Style* style = sheet->findStyle(StringI("title"));
    ASSERT_NE(nullptr, style);
    String value;
    EXPECT_TRUE(style->m_properties.get(StringI("COLOR"), &value));
    EXPECT_STREQ("red", value.c_str());
    CSSReader::parse(*sheet, ".other{a:b}");
    EXPECT_EQ(nullptr, sheet->findStyle(StringI("title")));
}

TEST_F(TextClasses, StyleSheetsAndTextFormatsInAMovie) {
    writeFile(pathOf("style.css"), ".title { color: #FF0000;}\n.body{font-size:12}");
    writeFile(pathOf("large.css"), std::string(ASStyleSheet::kMaxFileSize + 1, ' '));
    const As2Expr sheet = var("ss");
    const As2Expr format = var("tf");
    std::vector<As2Expr> fourteen;
    for (int i = 0; i < 14; ++i) fourteen.push_back(num(i));
    runLines({
        {setVar("ss", as2NewMember(var("TextField"), "StyleSheet", {})), sheet, "[object StyleSheet]"},
        {nothing(), as2TypeOf(member(sheet, "load")), "function"},
        {nothing(), call(sheet, "parseCSS", {str(".a{b:c}")}), "true"},
        {nothing(), call(sheet, "parseCSS", {num(42)}), "true"},  // no text: an empty sheet
        {nothing(), call(sheet, "parseCSS", {}), "true"},
        {nothing(), call(sheet, "load", {str("style.css")}), "true"},
        {nothing(), call(sheet, "load", {str("missing.css")}), "false"},
        {nothing(), call(sheet, "load", {str("large.css")}), "false"},
        {nothing(), call(sheet, "load", {str("/etc/hostname")}), "false"},
        {nothing(), call(sheet, "load", {str("../style.css")}), "false"},
        {nothing(), call(sheet, "load", {}), "false"},
        {setVar("tf", as2New("TextFormat", {str("Arial"), num(12), num(255)})), member(format, "font"), "Arial"},
        {nothing(), member(format, "size"), "12"},
        {nothing(), member(format, "color"), "255"},
        {nothing(), as2TypeOf(member(format, "bold")), "undefined"},
        {setVar("tf", as2New("TextFormat", fourteen)), member(format, "leading"), "12"},
        {nothing(), member(format, "url"), "6"},
        // A script-made text field.
        {nothing(), as2TypeOf(as2New("TextField", {})), "object"},
    });
    ASObject* loaded = swftest::get(rootMovie(), "ss").toObject();
    ASSERT_TRUE(loaded && loaded->is(AS_STYLESHEET));
    // The failed loads kept what style.css gave.
    EXPECT_EQ("body{font-size=12} title{color=#FF0000}", describe(*static_cast<ASStyleSheet*>(loaded)));
    // Its constructor runs the StyleSheet native.
    ASCppFunction* constructor = dynamic_cast<ASCppFunction*>(loaded->getConstructor());
    ASSERT_NE(nullptr, constructor);
    EXPECT_EQ(&ASStyleSheet::ctor, constructor->getNative());
    EXPECT_TRUE(logged("'/etc/hostname': it lies outside the resource package"));
    EXPECT_TRUE(logged("is larger than 1048576 bytes"));
    ASObject* format14 = swftest::get(rootMovie(), "tf").toObject();
    ASSERT_TRUE(format14 && format14->is(AS_TEXTFORMAT));
    EXPECT_EQ(13u, swftest::enumerated(format14).size());
    // "StyleSheet" is not enumerated on TextField.
    EXPECT_TRUE(swftest::enumerated(swftest::get(player()->getGlobal(), "TextField").toObject()).empty());
}

TEST_F(TextClasses, SelectionSetFocusSendsTheClipItsFocusEvent) {
    const As2Expr selection = var("Selection");
    As2Assembler onFocus;
    as2Trace(onFocus, str("focus"));
    runLines({
        {setMember(var("mc"), "onSetFocus", as2Function({}, onFocus)), call(selection, "setFocus", {str("mc")}),
         "focus\ntrue"},
        {nothing(), call(selection, "setFocus", {var("mc")}), "focus\ntrue"},
        {nothing(), call(selection, "setFocus", {str("nothing")}), "false"},
        {nothing(), call(selection, "setFocus", {as2Object({})}), "false"},
        {nothing(), call(selection, "setFocus"), "false"},
    });
}

TEST_F(TextClasses, FlashTextHoldsStyleSheetAndTextField) {
    ASSERT_NE(nullptr, loadRoot(movieBytes({}, true)));
    ASSERT_TRUE(player()->isAS3());
    AS3Engine& engine = player()->getAS3Engine();
    ASClass* textField = engine.findClass(String("flash.text"), String("TextField"), true);
    ASSERT_NE(nullptr, textField);
    EXPECT_EQ(engine.findClass(String("flash.display"), String("DisplayObject"), true), textField->getSuperClass());
    // The allocator makes a field of that class.
    smart_ptr<ASObject> field = engine.createObject(String("flash.text"), String("TextField"));
    ASSERT_TRUE(field && field->is(AS_EDIT_TEXT));
    EXPECT_EQ(textField, field->getClass());

    ASClass* styleSheet = engine.findClass(String("flash.text"), String("StyleSheet"), true);
    ASSERT_NE(nullptr, styleSheet);
    EXPECT_EQ(nullptr, styleSheet->getSuperClass());
    smart_ptr<ASObject> sheet = engine.createObject(String("flash.text"), String("StyleSheet"));
    ASSERT_TRUE(sheet && sheet->is(AS_STYLESHEET));
    // The class's constructor gives the instance its two natives.
    ASEnvironment env(player(), 8);
    ASValue result;
    const ASValue self(sheet.get_ptr());
    (*styleSheet->getConstructor())(FunctionCall(&result, sheet.get_ptr(), &self, &env, 0, -1));
    EXPECT_TRUE(swftest::get(sheet.get_ptr(), "parseCSS").isFunction());
    EXPECT_TRUE(swftest::get(sheet.get_ptr(), "load").isFunction());
    EXPECT_TRUE(swftest::enumerated(sheet.get_ptr()).empty());
}
