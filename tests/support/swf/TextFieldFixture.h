#pragma once
// Text fields on test-written movies: font 1 is a DefineFont2 of every printable ASCII
// code (and 160) whose glyphs are all one box of the same advance, with its own layout
// block, so layout is plain arithmetic; no glyph provider is installed, so every glyph
// comes from the font's code table and draws as its outline. The field is DefineEditText
// 2, placed on the root as "field"; the scripts of the first frame have run when a
// field is loaded.

#include <string>
#include <utility>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/SpriteInstance.h"
#include "tests/support/SwfFontWriter.h"
#include "tests/support/SwfTextWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/swf/RuntimeFixture.h"

namespace swftest {

// Every glyph of the fixed font is 512 units wide: 10 pixels at 20 pixels.
constexpr int kFixedAdvance = 512;

struct FixedFont {
    int16_t ascent = 800;
    int16_t descent = 0;
    int16_t leading = 0;
    std::vector<testsupport::KerningPair> kerning;
    std::string name = "Fixed";
    // DefineFont3: glyph units in twips, 20 times the others.
    bool twips = false;
};

inline testsupport::Bytes fixedFontBody(const FixedFont& font = FixedFont()) {
    testsupport::FontRecord record;
    record.id = 1;
    record.name = font.name;
    record.wideCodes = true;
    record.hasLayout = true;
    record.ascent = font.ascent;
    record.descent = font.descent;
    record.leading = font.leading;
    record.kerning = font.kerning;
    const testsupport::Bytes box = testsupport::glyphOutline({{64, -700}, {448, -700}, {448, 0}, {64, 0}});
    for (int code = 32; code < 127; ++code) {
        record.codes.push_back(static_cast<uint16_t>(code));
        record.glyphs.push_back(box);
        record.advances.push_back(kFixedAdvance);
    }
    record.codes.push_back(160);
    record.glyphs.push_back(box);
    record.advances.push_back(kFixedAdvance);
    return testsupport::defineFont2Body(record);
}

// A field of font 1 at 20 pixels, 200 x 100 pixels, multiline, named "field".
inline testsupport::EditTextRecord fieldRecord() {
    testsupport::EditTextRecord record;
    record.id = 2;
    record.xMin = 0;
    record.xMax = 4000;
    record.yMin = 0;
    record.yMax = 2000;
    record.hasFont = true;
    record.fontId = 1;
    record.fontHeight = 400;
    record.multiline = true;
    return record;
}

// The movie: the font, the field placed at depth 1, the frame's script (if any).
inline std::vector<uint8_t> fieldMovie(const testsupport::EditTextRecord& field, const FixedFont& font,
                                       const std::vector<uint8_t>& script = {},
                                       const std::vector<std::pair<int, testsupport::Bytes>>& extra = {}) {
    testsupport::SwfWriter movie;
    movie.setVersion(8);
    movie.addTag(font.twips ? testsupport::kTagDefineFont3 : testsupport::kTagDefineFont2, fixedFontBody(font));
    for (const auto& tag : extra) movie.addTag(tag.first, tag.second);
    movie.addTag(testsupport::kTagDefineEditText, testsupport::defineEditTextBody(field));
    movie.addTag(testsupport::kTagPlaceObject2, testsupport::placeNamedBody(1, field.id, "field"));
    if (!script.empty()) movie.addTag(testsupport::kTagDoAction, script);
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

class TextFieldFixture : public RuntimeFixture {
protected:
    swf::EditTextCharacter* loadField(const testsupport::EditTextRecord& field = fieldRecord(),
                                      const FixedFont& font = FixedFont(), const std::vector<uint8_t>& script = {},
                                      const std::vector<std::pair<int, testsupport::Bytes>>& extra = {}) {
        if (!startMovie(fieldMovie(field, font, script, extra))) return nullptr;
        return fieldNamed("field");
    }

    // Loads the movie and runs its first frame's scripts.
    swf::Root* startMovie(const std::vector<uint8_t>& bytes) {
        swf::Root* root = loadRoot(bytes);
        if (root) root->advance(0.0f, false);
        return root;
    }

    swf::SpriteInstance* root() const {
        swf::Character* movie = rootMovie();
        return movie && movie->is(swf::AS_SPRITE) ? static_cast<swf::SpriteInstance*>(movie) : nullptr;
    }

    swf::EditTextCharacter* fieldNamed(const char* name) const {
        swf::SpriteInstance* clip = root();
        swf::Character* found = clip ? clip->getDisplayList().getCharacterByName(swf::String(name)) : nullptr;
        return found && found->is(swf::AS_EDIT_TEXT) ? static_cast<swf::EditTextCharacter*>(found) : nullptr;
    }

    // The characters of each glyph run, in order.
    static std::vector<std::string> runs(const swf::EditTextCharacter* field) {
        std::vector<std::string> texts;
        for (const swf::TextGlyphRecord& record : field->getRecords()) {
            std::string text;
            for (const swf::Glyph& glyph : record.m_glyphs) text += static_cast<char>(glyph.m_code);
            texts.push_back(text);
        }
        return texts;
    }
};

}  // namespace swftest
