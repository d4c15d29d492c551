// Line layout on the fake renderer: every UTF-16 unit is 10 wide and 20 high; "big.png"
// is 40 by 40 and "small.png" 10 by 10.

#include <gtest/gtest.h>

#include "tests/ui/HtmlTestSupport.h"

using testsupport::FakePage;

namespace {

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.renderer.images["big.png"] = {40, 40};
        fake.renderer.images["small.png"] = {10, 10};
    }
    FakePage fake;
};

TEST_F(LayoutTest, CellGeometry) {
    struct Case {
        const char* what;
        const char* markup;
        int width;
        bool autoBreak;
        const char* leaves;
    } cases[] = {
        {"breaks at the last non-letter", "hello world foo", 100, true, "hello @0,0|world foo@0,20"},
        {"CJK breaks at the exact fit", "一二三四五六七八九十百千", 50, true, "一二三四五@0,0|六七八九十@0,20|百千@0,40"},
        {"an exact-width prefix is the fit", "abcde fghij", 60, true, "abcde @0,0|fghij@0,20"},
        {"the word rule cuts an exact fit inside a word", "abcdefgh ij", 60, true, "abcdefgh ij@0,0"},
        {"a long word overflows its line", "abcdefghijkl", 50, true, "abcdefghijkl@0,0"},
        {"auto-break off splits nothing", "hello world foo", 100, false, "hello world foo@0,0"},
        {"br ends the line", "ab<br/>cd", 100, true, "ab@0,0|br@20,10|cd@0,20"},
        {"br with auto-break off", "ab<br/>cd", 100, false, "ab@0,0|br@20,10|cd@0,20"},
        {"percent width -20 of 300 is 240", "<div width=\"-20%\" align=\"right\">abc</div>", 300, true, "abc@210,0"},
        {"percent width 50 centred", "<div width=\"50%\" align=\"center\">ab</div>", 200, true, "ab@40,0"},
        {"justify: last line and single word stay left",
         "<div align=\"justify\"><font>aaa</font><font>bbb</font><font>ccc</font><font>ddddddddd</font>"
         "<font>eee</font></div>",
         100, true, "aaa@0,0|bbb@35,0|ccc@70,0|ddddddddd@0,20|eee@0,40"},
        {"valign bottom puts the cells on the baseline", "<img src=\"big.png\"/><img src=\"small.png\"/>", 200, true,
         "img@0,0|img@40,30"},
        {"valign top", "<div valign=\"top\"><img src=\"big.png\"/><img src=\"small.png\"/></div>", 200, true,
         "img@0,0|img@40,0"},
        {"valign middle", "<div valign=\"middle\"><img src=\"big.png\"/><img src=\"small.png\"/></div>", 200, true,
         "img@0,0|img@40,15"},
        {"text sits at the bottom of a tall line", "<img src=\"big.png\"/><font>ab</font>", 200, true,
         "img@0,0|ab@40,20"},
        {"img size from the tag", "<img src=\"big.png\" width=\"15\"/><img src=\"small.png\"/>", 200, true,
         "img@0,0|img@15,30"},
        {"min height puts the content at the bottom", "<div height=\"100\">abc</div>", 200, true, "abc@0,80"},
        {"min height, middle", "<div height=\"100\" valign=\"middle\">abc</div>", 200, true, "abc@0,40"},
        {"min height, top", "<div height=\"100\" valign=\"top\">abc</div>", 200, true, "abc@0,0"},
        {"a filter with mask 0 is skipped", "<filter mask=\"0\">abc</filter>def", 200, true, "def@0,0"},
        {"a centred font opens a full-width block", "<font align=\"center\">ab</font>cd", 100, true, "ab@40,0|cd@0,20"},
        {"a left font flows inline", "<font>ab</font>cd", 100, true, "ab@0,0|cd@20,0"},
    };
    for (const Case& c : cases) {
        fake.show(c.markup, c.width, c.autoBreak);
        EXPECT_EQ(fake.leaves(), c.leaves) << c.what;
    }
}

// Pictures without a size between two words: the word after them still decides where the
// line ends, and a long run of them lays out in one pass (the word ahead of each cell is
// not summed again over the whole run).
TEST_F(LayoutTest, ALongRunOfEmptyCellsBetweenWords) {
    std::string markup = "ab";
    for (int i = 0; i < 100000; ++i) markup += "<img/>";
    markup += "cd";
    for (int width : {30, 50}) {
        fake.show(markup, width);
        HtmlCell* last = fake.leaf(100001);
        ASSERT_NE(last, nullptr);
        ASSERT_EQ(fake.leaf(100002), nullptr);
        int x = 0, y = 0;
        last->getAbsPos(x, y);
        EXPECT_EQ(x, width == 30 ? 0 : 20) << width;
        EXPECT_EQ(y, width == 30 ? 20 : 0) << width;
    }
}

TEST_F(LayoutTest, TheFitCountStaysBelowTheLengthAndKeepsSurrogatePairs) {
    FakePage& f = fake;
    struct Case {
        const char* text;
        int maxWidth;
        int count;
    } cases[] = {
        {"ab c", 100, 3},         // the whole text would fit: never all of it
        {"abc", 100, 0},          // nor inside a word
        {"a", 100, 0},            // one unit is never split
        {"", 100, 0},
        {"ab cd", 30, 3},         // exact: "ab " is 30
        {"ab1cd", 40, 3},         // a digit is no letter
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 30, 2},  // 30 would end between the halves of the second
    };
    for (const Case& c : cases) {
        int count = -1;
        f.renderer.getFitLenght(engine::FontDefinition(), utf8_to_utf16(c.text), c.maxWidth, count);
        EXPECT_EQ(count, c.count) << c.text << " in " << c.maxWidth;
    }
}

TEST_F(LayoutTest, ContainerWidthsAndAnEmptyContainer) {
    fake.show("<div width=\"120\"></div><div width=\"-20%\">x</div>", 300);
    auto* first = static_cast<HtmlContainerCell*>(fake.page.getCellTree()->getFirstChild());
    auto* second = static_cast<HtmlContainerCell*>(first->getNext());
    EXPECT_EQ(first->getWidth(), 120);
    EXPECT_EQ(first->getHeight(), 0);
    EXPECT_EQ(second->getWidth(), 240);
    // 240 does not fit after 120: the second starts the next line (the first is 0 high).
    EXPECT_EQ(second->getX(), 0);
    EXPECT_EQ(second->getY(), 0);

    // An empty container is as high as its indents and at least as wide as them.
    HtmlContainerCell empty;
    empty.setIndent(5, 7, 3, 4);
    empty.setWidthValue(0, HTML_UNIT_PIXELS);
    empty.layout(100, true, 0xFFFFFFFF);
    EXPECT_EQ(empty.getHeight(), 7);
    EXPECT_EQ(empty.getWidth(), 12);
}

TEST_F(LayoutTest, PageSizeLinksAndDrawing) {
    fake.show("<font color=\"#00ff00\">ab</font><a href=\"go\" value=\"v\" id=\"7\">cd</a>ef", 1000);
    EXPECT_EQ(fake.page.getWidth(), 60);  // natural one-line width
    EXPECT_EQ(fake.page.getHeight(), 20);
    std::string href, value;
    int id = 0;
    ASSERT_TRUE(fake.page.getHerf(25, 5, href, value, id));
    EXPECT_EQ(href + value + std::to_string(id), "gov7");
    EXPECT_FALSE(fake.page.getHerf(45, 5, href, value, id));  // after the closing a: no link
    EXPECT_FALSE(fake.page.getHerf(500, 5, href, value, id));
    int x = 0, y = 0;
    fake.page.getPosByHerf("go", x, y);
    EXPECT_EQ(x, 20);
    fake.page.getPosByHerf("gone", x, y);
    EXPECT_EQ(x, -1);

    fake.renderer.drawn.clear();
    fake.page.draw(0, 1000);
    ASSERT_EQ(fake.renderer.drawn.size(), 4u);  // three texts and the link's underline
    EXPECT_EQ(fake.renderer.drawn[0].what, "text:ab");
    EXPECT_EQ(fake.renderer.drawn[0].color, HtmlColor(0, 255, 0, 255));
    EXPECT_EQ(fake.renderer.drawn[1].what, "text:cd");
    EXPECT_EQ(fake.renderer.drawn[2].what, "line");
    EXPECT_EQ(fake.renderer.drawn[2].y, 21);
    EXPECT_EQ(fake.renderer.drawn[3].what, "text:ef");

    // Cells outside the clip range are not drawn.
    fake.show("a<br/>b<br/>c", 100);
    fake.renderer.drawn.clear();
    fake.page.draw(25, 35);
    ASSERT_EQ(fake.renderer.drawn.size(), 1u);
    EXPECT_EQ(fake.renderer.drawn[0].what, "text:b");
}

TEST_F(LayoutTest, AFilterWithMaskZeroIsNotDrawnAndStaysDisabled) {
    fake.show("<filter mask=\"0\">abc<font>x</font></filter>def", 200);
    fake.renderer.drawn.clear();
    fake.page.draw(0, 1000);
    ASSERT_EQ(fake.renderer.drawn.size(), 1u);
    EXPECT_EQ(fake.renderer.drawn[0].what, "text:def");
    HtmlCell* filter = fake.page.getCellTree()->getFirstChild();
    EXPECT_FALSE(filter->getEnable());
    EXPECT_FALSE(filter->getFirstChild()->getEnable());
}

TEST_F(LayoutTest, SplitTextStaysSplitAndALayoutAtTheSameWidthKeepsItsResult) {
    fake.show("hello world foo", 100);
    fake.page.setPageWidth(1000);
    fake.page.layout(true);
    EXPECT_EQ(fake.leaves(), "hello @0,0|world foo@60,0");
    // Nothing changed: the cached layout stands even if a cell moved meanwhile.
    fake.leaf(0)->setPosition(5, 5);
    fake.page.layout(true);
    EXPECT_EQ(fake.leaf(0)->getX(), 5);
}

}  // namespace
