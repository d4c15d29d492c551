// Table layout on the fake renderer (every UTF-16 unit 10 by 20).

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/AutoreleasePool.h"
#include "tests/support/Files.h"
#include "tests/ui/HtmlTestSupport.h"
#include "ui/html/HtmlCtrl.h"
#include "ui/html/HtmlTableCell.h"

using testsupport::FakePage;
using testsupport::LogLines;

namespace {

class TableLayoutTest : public ::testing::Test {
protected:
    HtmlTableCell* table() { return dynamic_cast<HtmlTableCell*>(fake.page.getCellTree()->getFirstChild()); }
    FakePage fake;
};

TEST_F(TableLayoutTest, Geometry) {
    struct Case {
        const char* what;
        const char* markup;
        int width;
        const char* leaves;
        int tableWidth, tableHeight;
    } cases[] = {
        {"no width: as wide as the content", "<table><tr><td>ab</td><td>cde</td></tr></table>", 300,
         "ab@0,0|cde@20,0", 50, 20},
        {"no width: not wider than offered", "<table><tr><td>ab</td><td>cde</td></tr></table>", 40,
         "ab@0,0|cde@20,0", 40, 20},
        {"spacing", "<table cellspacing=\"5\"><tr><td>ab</td><td>cde</td></tr></table>", 300, "ab@5,5|cde@30,5", 65,
         30},
        {"padding", "<table cellpadding=\"3\"><tr><td>a</td></tr></table>", 300, "a@3,3", 16, 26},
        {"a pixel width", "<table><tr><td width=\"100\">a</td></tr></table>", 300, "a@0,0", 100, 20},
        {"the last td of a column decides", "<table><tr><td width=\"100\">a</td></tr><tr><td>b</td></tr></table>",
         300, "a@0,0|b@0,20", 10, 40},
        {"colspan covers two slots",
         "<table><tr><td colspan=\"2\">aaaa</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr></table>", 300,
         "aaaa@0,0|b@40,0|c@0,20|d@20,20|e@40,20", 50, 40},
        {"rowspan leaves its slot below covered",
         "<table><tr><td rowspan=\"2\">a</td><td>b</td></tr><tr><td>c</td></tr></table>", 300, "a@0,10|b@10,0|c@10,20",
         20, 40},
        {"percents over 100", "<table><tr><td width=\"60%\">a</td><td width=\"50%\">b</td></tr></table>", 200,
         "a@0,0|b@120,0", 200, 20},
        {"the row's height is shared, content in the middle",
         "<table><tr><td>a</td><td>b<br/>c</td></tr></table>", 300, "a@0,10|b@10,0|br@20,5|c@10,20", 30, 40},
        {"a table width in percent", "<table width=\"50%\"><tr><td>a</td><td>b</td></tr></table>", 200,
         "a@0,0|b@50,0", 100, 20},
        // Squeezed below what they ask, columns leave the minimum widths of those after them.
        {"free columns squeezed",
         "<table width=\"100\"><tr><td>aaaaa<br/>b</td><td>cccccccc<br/>d</td><td>ee<br/>ffffff</td></tr></table>", 300,
         "aaaaa@0,5|br@50,10|b@0,25|cccccccc@50,0|br@50,20|d@50,30|ee@100,0|br@100,0|ffffff@100,0", 100, 50},
        {"percent and free columns squeezed",
         "<table cellspacing=\"3\"><tr><td width=\"20%\">aaaa<br/>b</td><td>c<br/>dddddd</td><td width=\"30%\">ee<br/>"
         "ffffffff</td><td>g<br/>hhh</td></tr></table>",
         120,
         "aaaa@3,8|br@43,13|b@3,28|c@46,8|br@56,13|dddddd@46,28|ee@109,8|br@129,13|ffffffff@109,28|g@132,3|br@132,3|"
         "hhh@132,3",
         135, 56},
    };
    for (const Case& c : cases) {
        fake.show(c.markup, c.width);
        EXPECT_EQ(fake.leaves(), c.leaves) << c.what;
        ASSERT_NE(table(), nullptr) << c.what;
        EXPECT_EQ(table()->getWidth(), c.tableWidth) << c.what;
        EXPECT_EQ(table()->getHeight(), c.tableHeight) << c.what;
    }
}

TEST_F(TableLayoutTest, SlotsColumnsAndNaturalWidth) {
    fake.show("<table><tr><td colspan=\"2\">aaaa</td><td>b</td></tr><tr><td>c</td></tr></table>", 300);
    HtmlTableCell* t = table();
    ASSERT_EQ(t->getColumnCount(), 3);
    EXPECT_EQ(t->getSlot(0, 0).state, HtmlTableSlot::kUsed);
    EXPECT_EQ(t->getSlot(0, 1).state, HtmlTableSlot::kCovered);
    EXPECT_EQ(t->getSlot(0, 2).state, HtmlTableSlot::kUsed);
    EXPECT_EQ(t->getSlot(1, 0).state, HtmlTableSlot::kUsed);
    EXPECT_EQ(t->getSlot(1, 1).state, HtmlTableSlot::kFree);

    fake.show("<table><tr><td width=\"100\">a</td></tr><tr><td>b</td></tr></table>", 300);
    EXPECT_EQ(table()->getColumn(0).width, 0);

    // Percents of 100 or more: the natural width is unbounded, plus the spacings.
    fake.show("<table cellspacing=\"2\"><tr><td width=\"60%\">a</td><td width=\"50%\">b</td></tr></table>", 200);
    EXPECT_EQ(table()->getMaxTotalWidth(), 16777215 + 3 * 2);
    fake.show("<table><tr><td width=\"30%\">a</td><td>b</td></tr></table>", 200);
    EXPECT_EQ(table()->getMaxTotalWidth(), 10 * 100 / 70);
}

TEST_F(TableLayoutTest, SpansAreCappedAt256) {
    struct Case {
        const char* td;
        int columns, rows;
    } cases[] = {
        {"<td colspan=\"100000\">a</td>", 256, 1},
        {"<td rowspan=\"100000\">a</td>", 1, 256},
        {"<td colspan=\"0\" rowspan=\"-5\">a</td>", 1, 1},
    };
    for (const Case& c : cases) {
        fake.show(std::string("<table><tr>") + c.td + "</tr></table>", 300);
        EXPECT_EQ(table()->getColumnCount(), c.columns) << c.td;
        EXPECT_EQ(table()->getRowCount(), c.rows) << c.td;
        EXPECT_EQ(table()->getSlot(0, 0).colspan, c.columns) << c.td;
    }
}

// Markup from outside sizes the grid, so it stops at kMaxSlots slots: the tds past it are
// dropped with everything in them (one log line per table), and the markup after the
// table goes on as written.
TEST_F(TableLayoutTest, TheGridStopsAtItsSlotBound) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        const char* what;
        std::string markup;
        int rows, columns, kept, dropped;
    } cases[] = {
        // 20 rows of 20 tds spanning 256 by 256: the first fills the grid.
        {"the span reproducer", testsupport::readText(testsupport::sourceDir() + "/tests/ui/fuzz/corpus/html-span-table.txt"),
         256, 256, 1, 19 * 20 + 19},
        // 65 rows of 1,000 fit; the other 935 trs go whole.
        {"a plain 1,000 x 1,000 table", "<table>" + repeat("<tr>" + repeat("<td>x</td>", 1000) + "</tr>", 1000) + "</table>",
         65, 1000, 65000, 935},
        {"one row past the bound", "<table><tr>" + repeat("<td><font color=\"#ff0000\">x</font></td>", 70000) + "</tr></table>",
         1, 65536, 65536, 70000 - 65536},
    };
    for (const Case& c : cases) {
        LogLines log;
        HtmlCtrl* ctrl = HtmlCtrl::create("");
        ctrl->setContentSize(engine::Size(400, 300));
        ctrl->setText(c.markup + "after");
        HtmlCell* root = ctrl->getPage()->getCellTree();
        auto* t = dynamic_cast<HtmlTableCell*>(root->getFirstChild());
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(t->getRowCount(), c.rows) << c.what;
        EXPECT_EQ(t->getColumnCount(), c.columns) << c.what;
        EXPECT_LE(t->getSlotCount(), HtmlTableCell::kMaxSlots) << c.what;
        EXPECT_EQ(t->getDroppedCount(), c.dropped) << c.what;
        int cells = 0, tds = 0;
        for (HtmlCell* td = t->getFirstChild(); td; td = td->getNext()) ++cells;
        TagBase* table = ctrl->getPage()->getDomTree()->getFirstChild();
        for (TagBase* tr = table->getFirstChild(); tr; tr = tr->getNextSibling()) tds += tr->getChildCount();
        EXPECT_EQ(cells, c.kept) << c.what;
        EXPECT_EQ(tds, c.kept) << c.what;  // the dropped ones left no nodes
        EXPECT_EQ(log.count("HtmlTableCell: a table past 65536 slots"), 1) << c.what;
        auto* after = dynamic_cast<HtmlCellText*>(t->getNext());
        ASSERT_NE(after, nullptr) << c.what;
        EXPECT_EQ(utf16_to_utf8(after->getText()), "after") << c.what;
        EXPECT_GT(ctrl->getHeight(), after->getHeight()) << c.what;
        engine::AutoreleasePool::getInstance()->clear();
    }
}

// A span that would take the grid past its bound is clipped to the grid as it is.
TEST_F(TableLayoutTest, SpansPastTheBoundAreClippedToTheGrid) {
    LogLines log;
    fake.show("<table><tr><td colspan=\"256\">a</td></tr><tr><td rowspan=\"256\">b</td></tr><tr><td>c</td></tr></table>",
              300);
    ASSERT_EQ(table()->getColumnCount(), 256);
    EXPECT_EQ(table()->getRowCount(), 3);
    EXPECT_EQ(table()->getSlot(1, 0).rowspan, 1);
    EXPECT_EQ(table()->getSlot(2, 0).state, HtmlTableSlot::kUsed);  // c goes below b
    EXPECT_EQ(fake.leaves(), "a@0,0|b@0,20|c@0,40");

    fake.show("<table><tr><td rowspan=\"256\">a</td><td colspan=\"256\">b</td></tr></table>", 300);
    EXPECT_EQ(table()->getRowCount(), 256);
    ASSERT_EQ(table()->getColumnCount(), 2);
    EXPECT_EQ(table()->getSlot(0, 1).colspan, 1);
    EXPECT_EQ(table()->getSlot(0, 1).state, HtmlTableSlot::kUsed);
    EXPECT_EQ(table()->getDroppedCount(), 0);
    EXPECT_EQ(log.count("HtmlTableCell: a table past 65536 slots"), 2);  // once per table
}

TEST_F(TableLayoutTest, BordersBackgroundsAndTouchingCells) {
    fake.show("<table border=\"1\" bgcolor=\"#102030\"><tr><td bordercolor=\"#00ff00\">a</td><td>b</td></tr></table>",
              300);
    fake.renderer.drawn.clear();
    fake.page.draw(0, 1000);
    // The table's background, then each td's four border lines (its bordercolor, or the
    // default black) and text; the table draws no border of its own.
    std::string kinds;
    int green = 0, black = 0;
    for (const auto& d : fake.renderer.drawn) {
        kinds += d.what + " ";
        if (d.what != "line") continue;
        if (d.color == HtmlColor(0, 255, 0, 255)) ++green;
        if (d.color == HtmlColor(0, 0, 0, 255)) ++black;
    }
    EXPECT_EQ(kinds, "rect line line line line text:a line line line line text:b ");
    EXPECT_EQ(fake.renderer.drawn[0].color, HtmlColor(0x10, 0x20, 0x30, 0xff));
    EXPECT_EQ(green, 4);
    EXPECT_EQ(black, 4);
    // Spacing and padding 0: the cells touch.
    EXPECT_EQ(fake.leaves(), "a@0,0|b@10,0");

    fake.show("<table><tr><td bordercolor=\"#00ff00\">a</td></tr></table>", 300);
    fake.renderer.drawn.clear();
    fake.page.draw(0, 1000);
    ASSERT_EQ(fake.renderer.drawn.size(), 1u);  // no border without the table's
}

// A closing td returns only from the container its opening made: outside a table a td
// makes none, so closing it must not leave the enclosing div.
TEST_F(TableLayoutTest, RowsAndCellsOutsideATableMakeNothing) {
    fake.show("<div align=\"right\"><tr><td>a</td></tr>b</div>c", 100);
    EXPECT_EQ(fake.leaves(), "a@80,0|b@90,0|c@0,20");
}

TEST_F(TableLayoutTest, NestedTables) {
    fake.show("<table cellspacing=\"1\"><tr><td>a</td><td><table cellspacing=\"1\"><tr><td>b</td></tr></table></td></tr>"
              "</table>",
              300);
    EXPECT_EQ(fake.leaves(), "a@1,2|b@13,2");
    // As deep as the parser follows: each table is laid out once per width.
    std::string deep;
    for (int i = 0; i < 21; ++i) deep += "<table><tr><td>";
    deep += "x";
    for (int i = 0; i < 21; ++i) deep += "</td></tr></table>";
    fake.show(deep, 300);
    EXPECT_EQ(fake.leaves(), "x@0,0");
}

}  // namespace
