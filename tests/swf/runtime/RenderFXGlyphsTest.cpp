// The player façade's glyph preloading (codes, text and the text fields under a handle,
// into the device-font atlas) and its hierarchy trace of text fields, whose passwords
// show as stars.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/RenderFX.h"
#include "swf/runtime/SpriteInstance.h"
#include "swf/runtime/StandardMember.h"
#include "tests/support/Files.h"
#include "tests/support/SwfWriter.h"
#include "tests/swf/render/FontFixture.h"

using namespace swf;

namespace {

class RenderFXGlyphs : public swftest::FontFixture {
protected:
    // The order counts: the font is given to the host before start(), the file is written before
    // it is loaded, and the movie has to be loaded before field() can add to its root.
    void SetUp() override {
        m_host.setFont(swftest::kDejaVuSans);
        start();
        testsupport::SwfWriter movie;
        movie.setFrameRect(0, 4000, 0, 2000);
        movie.addShowFrame();
        movie.addEnd();
        testsupport::writeFile(pathOf("movie.swf"), movie.fws());
        fx.load(pathOf("movie.swf").c_str());
        ASSERT_NE(nullptr, fx.getRoot());
    }
    void TearDown() override {
        // fx is a member and would otherwise outlive the base class's clean-up, so its movie is
        // let go first.
        fx.unload();
        FontFixture::TearDown();
    }

    // Adds a 200 x 40 text field to the root movie and fills it with UTF-8 text. Gives null when
    // no field was made, so callers assert on the result.
    EditTextCharacter* field(const char* name, int depth, const char* text) {
        auto* root = static_cast<SpriteInstance*>(fx.getRoot()->getRootMovie());
        Character* made = root->createTextField(String(name), depth, 0, 0, 200, 40);
        if (!made || !made->is(AS_EDIT_TEXT)) return nullptr;
        auto* edit = static_cast<EditTextCharacter*>(made);
        edit->setTextValue(String(text), false);
        return edit;
    }

    int regions() const { return glyphs()->getAtlas()->getUsedRegionCount(); }

    RenderFX fx;
};

TEST_F(RenderFXGlyphs, CodesTextAndFieldsFillTheAtlas) {
    ASSERT_NE(nullptr, glyphs()->getAtlas());
    // An empty text is no error: it counts no codes and touches no region.
    EXPECT_EQ(0, fx.preloadGlyphs("", "Arial", 24, false, false));
    EXPECT_EQ(0, regions());
    // Five codes, four glyphs (UTF-8 decoded).
    EXPECT_EQ(5, fx.preloadGlyphs("h\xc3\xa9" "llo", "Arial", 24, false, false));
    EXPECT_EQ(4, regions());
    // Again: found, nothing new.
    const uint16_t codes[] = {'h', 'o'};
    EXPECT_EQ(2, fx.preloadGlyphs(codes, 2, "Arial", 24, false, false));
    EXPECT_EQ(4, regions());
    // Another size is another glyph.
    EXPECT_EQ(1, fx.preloadGlyphs("h", "Arial", 30, false, false));
    EXPECT_EQ(5, regions());

    // The handle form: every text field under the root movie.
    ASSERT_NE(nullptr, field("first", 1, "xy"));
    ASSERT_NE(nullptr, field("second", 2, "zz"));
    // Taken after the fields exist, so that the difference below belongs to the preloading alone.
    const int before = regions();
    // An empty handle stands for the root movie. The 1 is not a count of codes; the work shows in
    // the atlas, where "xy" and "zz" add x, y and z, three regions.
    EXPECT_EQ(1, fx.preloadGlyphs(CharacterHandle()));
    EXPECT_EQ(before + 3, regions());
}

TEST_F(RenderFXGlyphs, TheHierarchyTraceHidesAPassword) {
    // The literal is split because a hex escape swallows every hex digit after it, and the c of
    // "cret" would be one.
    EditTextCharacter* secret = field("login", 1, "s\xc3\xa9" "cret");
    ASSERT_NE(nullptr, secret);
    secret->setStandardMember(M_PASSWORD, ASValue(true));
    ASSERT_NE(nullptr, field("title", 2, "Hello"));
    m_host.clearLines();
    fx.getRoot()->getRootMovie()->setName(String("root"));
    fx.traceHierarchy(CharacterHandle(), 0);
    std::vector<std::string> lines = m_host.texts();
    // The four lines are indexed below, so there must be that many.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("Hierarchy:\n", lines[0]);
    // A find result of 0 means that the line starts with this text. The rest is an address, which
    // differs from run to run.
    EXPECT_EQ(0u, lines[1].find(" sprite: 'root' f=0 PLAY @ 0x")) << lines[1];
    // Six stars for six characters, though the é makes the text seven bytes long.
    EXPECT_EQ(0u, lines[2].find("    edit: 'login' text='******' @ 0x")) << lines[2];
    EXPECT_EQ(0u, lines[3].find("    edit: 'title' text='Hello' @ 0x")) << lines[3];
    // Searches for the plain ASCII end of the password in every line, including those past the
    // four checked above.
    for (const std::string& line : lines) EXPECT_EQ(std::string::npos, line.find("cret")) << line;
}

}  // namespace
