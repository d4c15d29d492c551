// What scripts see of text fields on test-written ActionScript 2 movies: the standard
// members written and read back, the binding to a variable of the root, the restrict
// filter, fields made by createTextField, and the field's bound and picking.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/Matrix.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/vm/ASClass.h"
#include "tests/support/As2Expressions.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/swf/TextFieldFixture.h"

using namespace swf;
using namespace swftest;
using namespace testsupport;

namespace {

class EditTextMembers : public TextFieldFixture {
protected:
    // Each row: the member set to the value (none: only read), then traced.
    struct Row {
        const char* member;
        As2Expr value;  // null: no write
        const char* traced;
    };
    std::vector<uint8_t> rowsScript(const std::vector<Row>& rows) {
        As2Assembler code;
        for (const Row& row : rows) {
            if (row.value) as2SetMember(code, as2Var("field"), row.member, row.value);
            as2Trace(code, as2Member(as2Var("field"), row.member));
        }
        code.end();
        return code.bytes();
    }
    static std::vector<std::string> tracedOf(const std::vector<Row>& rows) {
        std::vector<std::string> lines;
        for (const Row& row : rows) lines.push_back(row.traced);
        return lines;
    }
};

}  // namespace

TEST_F(EditTextMembers, StandardMembersReadBackWhatScriptsSet) {
    const std::vector<Row> rows = {
        {"text", as2Text("abc"), "abc"},
        {"textWidth", nullptr, "30"},
        {"textHeight", nullptr, "20"},
        // The text after an htmlText write is the markup as stored.
        {"htmlText", as2Text("<b>x</b>"), "<b>x</b>"},
        {"text", nullptr, "<b>x</b>"},
        {"textColor", nullptr, "0"},
        {"textColor", as2Number(0xFF8040), "16744512"},
        {"textColor", as2Number(-1), "16777215"},
        {"backgroundColor", nullptr, "16777215"},
        {"backgroundColor", as2Number(0x404040), "4210752"},
        {"backgroundColor", as2Number(-1), "16777215"},
        {"backgroundColor", as2Number(2164260863.0), "16777215"},
        {"border", nullptr, "false"},
        {"border", as2Number(1), "true"},
        {"multiline", as2Number(0), "false"},
        {"wordWrap", as2Number(1), "true"},
        {"displayAsPassword", as2Number(1), "true"},
        {"maxChars", as2Number(12.7), "12"},
        {"restrict", as2Text("a-z"), "a-z"},
        {"type", nullptr, "input"},
        {"type", as2Text("dynamic"), "dynamic"},
        // Case does not matter; other words change nothing.
        {"type", as2Text("INPUT"), "input"},
        {"type", as2Text("static"), "input"},
        {"styleSheet", nullptr, "null"},
        // Only a style sheet is kept: a plain object clears it.
        {"styleSheet", as2Object({}), "null"},
        // The field's bounds move: _width reads what it set.
        {"_width", as2Number(50), "50"},
        {"_height", as2Number(30), "30"},
    };
    EditTextCharacter* field = loadField(fieldRecord(), FixedFont(), rowsScript(rows));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(tracedOf(rows), takeTraces());
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_TRUE(field->getDefinition()->hasBorder());
    EXPECT_FLOAT_EQ(50, field->getFieldBounds().m_x_max);

    // The same text again is not laid out again; another one is.
    const int layouts = field->getLayoutCount();
    field->setTextValue(String("<b>x</b>"), true);
    EXPECT_EQ(layouts, field->getLayoutCount());
    field->setTextValue(String("y"), false);
    EXPECT_EQ(layouts + 1, field->getLayoutCount());
}

TEST_F(EditTextMembers, TheBorderBelongsToTheDefinition) {
    // A second instance of the same definition sees the first one's border.
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineFont2, fixedFontBody());
    movie.addTag(kTagDefineEditText, defineEditTextBody(fieldRecord()));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 2, "field"));
    movie.addTag(kTagPlaceObject2, placeNamedBody(2, 2, "other"));
    As2Assembler code;
    as2SetMember(code, as2Var("field"), "border", as2Number(1));
    as2Trace(code, as2Member(as2Var("other"), "border"));
    code.end();
    movie.addTag(kTagDoAction, code.bytes());
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_NE(nullptr, startMovie(movie.fws()));
    EXPECT_EQ((std::vector<std::string>{"true"}), takeTraces());
}

TEST_F(EditTextMembers, ABoundFieldFollowsItsVariable) {
    EditTextRecord record = fieldRecord();
    record.variableName = "_root.score";
    record.hasText = true;
    record.initialText = "init";
    // While the variable is missing, the field writes its initial text into it; a script
    // that sets the variable reads the new text from the field at once.
    As2Assembler code;
    as2Trace(code, as2Var("score"));
    as2SetVar(code, "score", as2Number(42));
    as2Trace(code, as2Member(as2Var("field"), "text"));
    as2Trace(code, as2Member(as2Var("field"), "htmlText"));
    // The field's own text goes to the variable.
    as2SetMember(code, as2Var("field"), "text", as2Text("typed"));
    as2Trace(code, as2Var("score"));
    code.end();
    EditTextCharacter* field = loadField(record, FixedFont(), code.bytes());
    ASSERT_NE(nullptr, field);
    EXPECT_EQ((std::vector<std::string>{"init", "42", "42", "typed"}), takeTraces());

    // Every advance takes the variable's text.
    swftest::set(rootMovie(), "score", ASValue("seven"));
    EXPECT_STREQ("typed", field->getText().c_str());
    m_root->advance(0.05f);
    EXPECT_STREQ("seven", field->getText().c_str());
    EXPECT_EQ((std::vector<std::string>{"seven"}), runs(field));

    // A variable that already has a value wins over the initial text.
    EditTextRecord late = record;
    late.variableName = "total";
    As2Assembler before;
    as2SetVar(before, "total", as2Text("kept"));
    before.end();
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineFont2, fixedFontBody());
    movie.addTag(kTagDefineEditText, defineEditTextBody(late));
    movie.addTag(kTagDoAction, before.bytes());
    movie.addShowFrame();
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 2, "field"));
    movie.addShowFrame();
    movie.addEnd();
    movie.setFrameCount(2);
    ASSERT_NE(nullptr, startMovie(movie.fws()));
    // One frame at 24 frames a second.
    m_root->advance(0.05f);
    EditTextCharacter* bound = fieldNamed("field");
    ASSERT_NE(nullptr, bound);
    EXPECT_STREQ("kept", bound->getText().c_str());
    EXPECT_EQ("kept", text(swftest::get(rootMovie(), "total")));
}

TEST_F(EditTextMembers, RestrictAcceptsTheAllowedRangesLessTheDenied) {
    EditTextCharacter* field = loadField();
    ASSERT_NE(nullptr, field);
    // Without a restrict string everything is accepted.
    EXPECT_TRUE(field->isAccepted('A'));
    struct Case {
        const char* restrict;
        uint32_t code;
        bool accepted;
    };
    const Case cases[] = {
        {"a-z^m-n", 'b', true},  {"a-z^m-n", 'm', false}, {"a-z^m-n", 'n', false}, {"a-z^m-n", 'A', false},
        // Single characters add nothing: an empty allow list allows every code.
        {"abc", 'x', true},      {"abc", 0x4E2D, true},
        // A deny list alone.
        {"^a-c", 'b', false},    {"^a-c", 'z', true},
        // Ranges past ASCII.
        {"\xE4\xB8\x80-\xE9\xBE\xA5", 0x4E2D, true}, {"\xE4\xB8\x80-\xE9\xBE\xA5", 'a', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.restrict << " " << c.code);
        swftest::set(field, "restrict", ASValue(c.restrict));
        EXPECT_EQ(c.accepted, field->isAccepted(c.code));
    }
    swftest::set(field, "restrict", ASValue(nullptr));
    EXPECT_TRUE(field->isAccepted('m'));
}

TEST_F(EditTextMembers, CreateTextFieldPlacesAReadOnlyFieldAtItsDepth) {
    ASSERT_NE(nullptr, loadField());
    SpriteInstance* clip = root();
    Character* made = clip->createTextField(String("label"), 16389, 10, 20, 120, 30);
    ASSERT_NE(nullptr, made);
    ASSERT_TRUE(made->is(AS_EDIT_TEXT));
    EditTextCharacter* field = static_cast<EditTextCharacter*>(made);
    EXPECT_EQ(made, clip->getDisplayList().getCharacterAtDepth(16389));
    EXPECT_EQ(clip, field->getParent());
    EXPECT_STREQ("label", field->getName().c_str());
    EXPECT_FLOAT_EQ(10, field->getMatrix().m02);
    EXPECT_FLOAT_EQ(20, field->getMatrix().m12);
    EXPECT_FLOAT_EQ(1, field->getMatrix().m00);
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ("dynamic", text(swftest::get(field, "type")));
    EXPECT_EQ("120", text(swftest::get(field, "_width")));
    // The clip finds it by name, and its text is set like any field's (the new font of
    // the field has no glyphs: every character is a missing one).
    EXPECT_EQ(field, swftest::get(clip, "label").toObject());
    swftest::set(field, "text", ASValue("hi"));
    EXPECT_STREQ("hi", field->getText().c_str());
    EXPECT_EQ((std::vector<std::string>{"hi"}), runs(field));
    // Another field at the depth replaces it.
    Character* again = clip->createTextField(String("other"), 16389, 0, 0, 10, 10);
    EXPECT_EQ(again, clip->getDisplayList().getCharacterAtDepth(16389));
}

TEST_F(EditTextMembers, TheFieldBoundsAreItsBoundAndItsHitArea) {
    EditTextCharacter* field = loadField();
    ASSERT_NE(nullptr, field);
    Matrix placement;
    placement.concatenateTranslation(100, 50);
    field->setMatrix(placement);
    swftest::set(field, "_width", ASValue(40));
    Rect bound;
    field->getBound(&bound);
    EXPECT_FLOAT_EQ(100, bound.m_x_min);
    EXPECT_FLOAT_EQ(140, bound.m_x_max);
    EXPECT_FLOAT_EQ(150, bound.m_y_max);
    // Edges included; nothing while invisible.
    EXPECT_EQ(field, field->getTopmostMouseEntity(140, 150));
    EXPECT_EQ(nullptr, field->getTopmostMouseEntity(141, 60));
    EXPECT_TRUE(field->hitTest(120, 60, true));
    field->setVisible(false);
    EXPECT_EQ(nullptr, field->getTopmostMouseEntity(120, 60));
    // An input field takes the mouse in ActionScript 2; a read-only one does not.
    EXPECT_TRUE(field->canHandleMouseEvent());
    swftest::set(field, "type", ASValue("dynamic"));
    EXPECT_FALSE(field->canHandleMouseEvent());
}

TEST_F(EditTextMembers, FieldsOfActionScript3MoviesAreTextFieldsAndTakeTheMouse) {
    SwfWriter movie;
    movie.setVersion(10);
    movie.addTag(kTagFileAttributes, fileAttributesBody(0x08));
    movie.addTag(kTagDefineFont2, fixedFontBody());
    EditTextRecord record = fieldRecord();
    record.readOnly = true;
    movie.addTag(kTagDefineEditText, defineEditTextBody(record));
    movie.addTag(kTagPlaceObject2, placeNamedBody(1, 2, "field"));
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_NE(nullptr, startMovie(movie.fws()));
    ASSERT_TRUE(player()->isAS3());
    EditTextCharacter* field = fieldNamed("field");
    ASSERT_NE(nullptr, field);
    ASClass* textField = player()->getAS3Engine().findClass(String("flash.text"), String("TextField"), true);
    ASSERT_NE(nullptr, textField);
    EXPECT_EQ(textField, field->getClass());
    EXPECT_TRUE(field->canHandleMouseEvent());
}

TEST_F(EditTextMembers, FieldsBoundToThemselvesOrEachOtherStopAtTheFirstTurn) {
    SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(kTagDefineFont2, fixedFontBody());
    const struct {
        int id;
        const char* name;
        const char* variable;
    } fields[] = {{2, "self", "_root.self.text"}, {3, "a", "_root.b.text"}, {4, "b", "_root.a.text"}};
    for (const auto& field : fields) {
        EditTextRecord record = fieldRecord();
        record.id = field.id;
        record.variableName = field.variable;
        record.hasText = true;
        record.initialText = field.name;
        movie.addTag(kTagDefineEditText, defineEditTextBody(record));
        movie.addTag(kTagPlaceObject2, placeNamedBody(field.id, field.id, field.name));
    }
    As2Assembler code;
    as2SetMember(code, as2Var("self"), "text", as2Text("mine"));
    as2Trace(code, as2Member(as2Var("self"), "text"));
    as2SetMember(code, as2Var("a"), "text", as2Text("shared"));
    as2Trace(code, as2Member(as2Var("b"), "text"));
    as2Trace(code, as2Member(as2Var("a"), "text"));
    code.end();
    movie.addTag(kTagDoAction, code.bytes());
    movie.addShowFrame();
    movie.addEnd();
    ASSERT_NE(nullptr, startMovie(movie.fws()));
    EXPECT_EQ((std::vector<std::string>{"mine", "shared", "shared"}), takeTraces());
    m_root->advance(0.05f);
    EXPECT_STREQ("shared", fieldNamed("b")->getText().c_str());
}
