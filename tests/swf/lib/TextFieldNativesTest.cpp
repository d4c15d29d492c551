// The natives that need a live text field, from ActionScript 2 lines on a test-written
// movie: new TextField(), getTextFormat and setTextFormat, appendText (a bound variable
// follows), and the movie clip's createTextField; and the natives called on something
// that is not a text field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASTextField.h"
#include "swf/render/EditTextCharacterDef.h"
#include "tests/support/swf/ScriptLines.h"
#include "tests/support/swf/TextFieldFixture.h"

using namespace swf;
using namespace swftest;
using namespace swftest::script;
using namespace testsupport;

namespace {

class TextFieldNatives : public TextFieldFixture {
protected:
    // The lines run in the first frame of a movie with the field "field", bound to the
    // root's variable "v".
    void runLines(const std::vector<ScriptLine>& lines) {
        std::vector<std::string> expected;
        EditTextRecord record = fieldRecord();
        record.variableName = "v";
        ASSERT_NE(nullptr, loadField(record, FixedFont(), scriptOf(lines, &expected)));
        EXPECT_EQ(expected, takeTraces());
    }
};

As2Expr formatOf(As2Expr field, const std::string& name) { return member(call(field, "getTextFormat"), name); }

}  // namespace

TEST_F(TextFieldNatives, NewFieldsReportTheirFormatAndTakeNewOnes) {
    const As2Expr t = var("t");
    const As2Expr format = var("c");
    runLines({
        {setVar("t", as2New("TextField", {})), as2TypeOf(t), "object"},
        // A new field reports the definition's defaults: 12 pixels of opaque black, left.
        {setVar("f", call(t, "getTextFormat")), member(var("f"), "size"), "12"},
        {nothing(), member(var("f"), "color"), "-16777216"},
        {nothing(), member(var("f"), "align"), "left"},
        {nothing(), member(var("f"), "font"), "Times New Roman"},
        {nothing(), member(var("f"), "bold"), "false"},
        {nothing(), member(var("f"), "italic"), "false"},
        {nothing(), member(var("f"), "leftMargin"), "0"},
        {nothing(), member(var("f"), "letterSpacing"), "0"},
        {nothing(), member(var("f"), "imageWrapping"), "normal"},
        {nothing(), as2TypeOf(member(var("f"), "underline")), "undefined"},
        // A TextFormat applies to the whole field.
        {all({setVar("c", as2New("TextFormat", {str("Mono"), num(20), num(0xFF0000)})),
              setMember(format, "align", str("center")), setMember(format, "bold", num(1)),
              run(call(t, "setTextFormat", {format}))}),
         formatOf(t, "align"), "center"},
        {nothing(), formatOf(t, "size"), "20"},
        {nothing(), formatOf(t, "color"), "-65536"},
        {nothing(), formatOf(t, "font"), "Mono"},
        {nothing(), formatOf(t, "bold"), "true"},
        {nothing(), member(t, "textColor"), "16711680"},
        // Another argument count, or a plain object, changes nothing.
        {all({setMember(format, "align", str("right")), run(call(t, "setTextFormat", {format, num(1)})),
              run(call(t, "setTextFormat", {as2Object({{"align", str("right")}})})), run(call(t, "setTextFormat"))}),
         formatOf(t, "align"), "center"},
        // The arguments fill the new format by position; the field's members overwrite.
        {setVar("g", call(t, "getTextFormat", {str("Arial"), num(9), num(1), num(1), num(0), str("yes")})),
         member(var("g"), "underline"), "yes"},
        {nothing(), member(var("g"), "font"), "Mono"},
        {nothing(), member(var("g"), "size"), "20"},
    });
    ASObject* made = swftest::get(rootMovie(), "t").toObject();
    ASSERT_TRUE(made && made->is(AS_EDIT_TEXT));
    EditTextCharacter* field = static_cast<EditTextCharacter*>(made);
    EXPECT_EQ(nullptr, field->getParent());
    EXPECT_EQ(0, field->getId());
    EXPECT_FLOAT_EQ(0, field->getFieldBounds().width());
    EXPECT_EQ(EditTextCharacterDef::ALIGN_CENTER, field->getAlignment());
}

TEST_F(TextFieldNatives, AppendTextKeepsTheModeAndTheVariable) {
    const As2Expr field = var("field");
    runLines({
        {all({setMember(field, "text", str("ab")), run(call(field, "appendText", {str("cd")}))}), member(field, "text"),
         "abcd"},
        // The bound variable follows.
        {nothing(), var("v"), "abcd"},
        // A number holds no text.
        {run(call(field, "appendText", {num(5)})), member(field, "text"), "abcd"},
        {run(call(field, "appendText")), member(field, "text"), "abcd"},
        // HTML stays HTML.
        {all({setMember(field, "htmlText", str("<b>a</b>")), run(call(field, "appendText", {str("<i>b</i>")}))}),
         member(field, "htmlText"), "<b>a</b><i>b</i>"},
    });
    EditTextCharacter* bound = fieldNamed("field");
    ASSERT_NE(nullptr, bound);
    EXPECT_TRUE(bound->isHtml());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), runs(bound));
}

TEST_F(TextFieldNatives, CreateTextFieldMakesAFieldOfTheClip) {
    const As2Expr clip = var("_root");
    runLines({
        {run(call(clip, "createTextField", {str("label"), num(3), num(10.9), num(20), num(100), num(30)})),
         member(member(clip, "label"), "_x"), "10"},
        {setMember(member(clip, "label"), "text", str("hi")), member(member(clip, "label"), "text"), "hi"},
        {nothing(), member(member(clip, "label"), "_width"), "100"},
        {nothing(), call(clip, "createTextField", {str("x"), num(4)}), "null"},
    });
    EXPECT_TRUE(logged("createTextField: the number of arguments must be 6"));
    EditTextCharacter* label = fieldNamed("label");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(label, root()->getDisplayList().getCharacterAtDepth(16384 + 3));
}

TEST_F(TextFieldNatives, OnAnythingButATextFieldTheNativesDoNothing) {
    ASSERT_NE(nullptr, loadField());
    ASObject* notAField = rootMovie();
    for (NativeFunction native : {&ASTextField::setTextFormat, &ASTextField::getTextFormat, &ASTextField::appendText}) {
        ASEnvironment env(player(), 8);
        env.push(ASValue("x"));
        ASValue result;
        const ASValue self(notAField);
        native(FunctionCall(&result, notAField, &self, &env, 1, env.getTopIndex()));
        EXPECT_TRUE(result.isUndefined());
    }
    // The three methods are what a field finds first.
    EditTextCharacter* field = fieldNamed("field");
    ASSERT_NE(nullptr, field);
    for (const char* name : {"setTextFormat", "getTextFormat", "appendText"})
        EXPECT_TRUE(swftest::get(field, name).isFunction()) << name;
    EXPECT_FALSE(swftest::get(notAField, "appendText").isFunction());
}
