// The markup model (class tree, node tree, factory, attribute readers) and the parser.

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/HtmlTestSupport.h"
#include "ui/html/AttributeHelper.h"
#include "ui/html/HtmlTagFactory.h"

using testsupport::FakePage;
using testsupport::LogLines;

namespace {

// Builds the attribute list that the readers and notifyProperty take, so these tests can check
// them without running the parser. An empty list stands for an element without attributes.
XMLAttributes attributes(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    XMLAttributes a;
    for (const auto& p : pairs) a.add(p.first, p.second);
    return a;
}

TEST(MarkupModelTest, ClassTreeAndReflection) {
    EXPECT_STREQ(TagTd::getClassInfoStatic()->getName(), "TagTd");
    EXPECT_EQ(TagTd::getClassInfoStatic()->getParent(), TagBase::getClassInfoStatic());
    EXPECT_EQ(TagBase::getClassInfoStatic()->getParent(), OgreObject::getClassInfoStatic());
    // isClass holds for the class itself and for its ancestors but not for its descendants, and a
    // null argument gives false.
    EXPECT_TRUE(TagFont::getClassInfoStatic()->isClass(TagBase::getClassInfoStatic()));
    EXPECT_TRUE(TagFont::getClassInfoStatic()->isClass(TagFont::getClassInfoStatic()));
    EXPECT_FALSE(TagBase::getClassInfoStatic()->isClass(TagFont::getClassInfoStatic()));
    EXPECT_FALSE(TagFont::getClassInfoStatic()->isClass(nullptr));
    TagTable table;
    TagBase& node = table;
    // Asked through a base reference, the node must still report its real class, so the call has
    // to be virtual.
    EXPECT_EQ(node.getClassInfo(), TagTable::getClassInfoStatic());
    EXPECT_EQ(GetClassInfoByName("TagLuaNode"), TagLuaNode::getClassInfoStatic());
    // The lookup goes by exact class name; an unknown name gives null.
    EXPECT_EQ(GetClassInfoByName("taglua"), nullptr);
    // The records under TagBase, the most recently built first.
    EXPECT_EQ(TagBase::getClassInfoStatic()->getFirstChild(), TagTr::getClassInfoStatic());
    std::set<std::string> names = GetDerivedClassNames(TagBase::getClassInfoStatic());
    // A new tag class under TagBase changes this count. If its record is built after that of
    // TagTr, it also changes the first child checked above.
    EXPECT_EQ(names.size(), 13u);
    EXPECT_TRUE(names.count("TagText"));
    // A base class has its record, and so a lower id, before the classes derived from it.
    EXPECT_LT(OgreObject::getClassInfoStatic()->getId(), TagTr::getClassInfoStatic()->getId());
}

TEST(MarkupModelTest, NodeTree) {
    TagDiv root;
    // The nodes come from new and are handed to the tree by setParent. Only a, which is taken out
    // again below, is deleted by hand.
    auto* a = new TagA;
    auto* b = new TagBr;
    auto* c = new TagFont;
    auto* d = new TagText;
    a->setParent(&root);
    b->setParent(&root);
    c->setParent(&root);
    d->setParent(b);
    EXPECT_EQ(root.getChildCount(), 3);
    EXPECT_EQ(c->getFirstSibling(), a);
    EXPECT_EQ(a->getLastSibling(), c);
    // Document order: a, b, d (b's child), c.
    EXPECT_EQ(a->getNextTag(), b);
    EXPECT_EQ(b->getNextTag(), d);
    // d has no child and no next sibling, so the walk climbs to its parent b and takes the sibling
    // of that. When no ancestor has one left, the result is null.
    EXPECT_EQ(d->getNextTag(), c);
    EXPECT_EQ(c->getNextTag(), nullptr);
    // Moving b to c keeps the rest linked.
    b->setParent(c);
    EXPECT_EQ(a->getNextSibling(), c);
    EXPECT_EQ(c->getPrevSibling(), a);
    EXPECT_EQ(c->getFirstChild(), b);
    // The removed node comes back without a parent and belongs to the caller, which is why it is
    // deleted below. Of a and c, only c is left.
    EXPECT_EQ(root.removeFirstChild(), a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(root.getFirstChild(), c);
    EXPECT_EQ(root.getChildCount(), 1);
    delete a;
    // Without a parent, siblings are found through the links.
    TagA x, y;
    EXPECT_EQ(x.getFirstSibling(), &x);
    root.clear();
    EXPECT_EQ(root.getChildCount(), 0);
    (void)y;
}

TEST(MarkupModelTest, Factory) {
    // The factory singleton belongs to the system made here, so this object must outlive every use
    // of the reference below.
    testsupport::ScopedHtmlSystem system;
    HtmlTagFactory& factory = HtmlTagFactory::getSingleton();
    for (const char* name : {"a", "br", "div", "filter", "font", "img", "input", "table", "tr", "td", "lua"}) {
        TagBase* tag = factory.createHtmlTag(name);
        EXPECT_NE(tag, nullptr) << name;
        // A tag goes back to the factory that made it instead of being deleted directly. Null is
        // accepted too, as the last line of this test shows.
        factory.destroyHtmlTag(tag);
    }
    EXPECT_EQ(factory.createHtmlTag("A"), nullptr);  // case matters
    // The root of the node tree cannot be created from markup.
    EXPECT_EQ(factory.createHtmlTag("root"), nullptr);
    auto* mine = new TTagFactory<TagDiv>;
    // Registering returns the proxy previously held under the name, or null if there was none. The
    // factory lets go of a replaced or unregistered proxy, so the caller has to delete it.
    EXPECT_EQ(factory.registerCreateProxy("box", mine), nullptr);
    EXPECT_EQ(factory.registerCreateProxy("box", new TTagFactory<TagDiv>), mine);
    delete mine;
    TagFactoryProxy* removed = factory.unregisterCreateProxy("box");
    EXPECT_NE(removed, nullptr);
    delete removed;
    EXPECT_EQ(factory.unregisterCreateProxy("box"), nullptr);
    factory.destroyHtmlTag(nullptr);
}

TEST(MarkupModelTest, Colours) {
    struct Case {
        const char* text;
        HtmlColor color;
    } cases[] = {
        {"#ff0000", {255, 0, 0, 255}}, {"#abc", {0xab, 0xcf, 0xff, 0xff}}, {"abc", {0xab, 0xcf, 0xff, 0xff}},
        {"", {255, 255, 255, 255}},    {"#", {255, 255, 255, 255}},       {"12", {0x12, 0xff, 0xff, 0xff}},
        {"11223344", {0x11, 0x22, 0x33, 0x44}}, {"1122334455", {0x11, 0x22, 0x33, 0x44}}, {"zz", {0, 0xff, 0xff, 0xff}},
    };
    // The leading # is optional. Short text acts as if filled up with f to eight digits, so "abc"
    // reads as ab cf ff ff. Digits past the eighth are ignored, and a pair that is not hexadecimal
    // gives 0, as "zz" does for red.
    for (const Case& c : cases)
        EXPECT_EQ(AttributeHelper::getAsColor(attributes({{"color", c.text}}), "color", HtmlColor()), c.color) << c.text;
    // The default applies only when the attribute is missing; an empty value gives opaque white,
    // as the table above shows.
    EXPECT_EQ(AttributeHelper::getAsColor(attributes({}), "color", HtmlColor(1, 2, 3, 4)), HtmlColor(1, 2, 3, 4));
    // This overload takes the text itself and has no alpha. "00ff" gives 0 and 255, and the
    // missing blue is filled up to 255.
    EXPECT_EQ(AttributeHelper::getAsColor("00ff"), engine::Color3B(0, 255, 255));
}

TEST(MarkupModelTest, AlignmentsNumbersAndSizes) {
    EXPECT_EQ(AttributeHelper::getAsAlign(attributes({{"align", "justify"}}), "align", HALIGN_LEFT), HALIGN_JUSTIFY);
    // Values are matched with their case, so "Center" is unknown and the default comes back.
    EXPECT_EQ(AttributeHelper::getAsAlign(attributes({{"align", "Center"}}), "align", HALIGN_RIGHT), HALIGN_RIGHT);
    EXPECT_EQ(AttributeHelper::getAsVAlign(attributes({{"v", "middle"}}), "v", VALIGN_TOP), VALIGN_MIDDLE);
    EXPECT_EQ(AttributeHelper::getAsVAlign(attributes({}), "v", VALIGN_TOP), VALIGN_TOP);
    EXPECT_EQ(AttributeHelper::getAsUnsignedInt(attributes({{"m", "12"}}), "m", 7), 12u);
    // Text that is not a number also falls back to the default rather than to 0.
    EXPECT_EQ(AttributeHelper::getAsUnsignedInt(attributes({{"m", "x"}}), "m", 7), 7u);

    TagDiv percent, pixels, none;
    percent.notifyProperty(attributes({{"width", "50%"}}), nullptr);
    pixels.notifyProperty(attributes({{"width", "120"}, {"height", "30"}}), nullptr);
    none.notifyProperty(attributes({}), nullptr);
    // The percent sign is dropped from the number and kept as the unit. sizeGiven tells an element
    // with a size from one that has none, so layout need not read a width of 0 as a request.
    EXPECT_EQ(percent.width, 50);
    EXPECT_EQ(percent.widthUnit, HTML_UNIT_PERCENT);
    EXPECT_TRUE(percent.sizeGiven);
    EXPECT_EQ(pixels.width, 120);
    EXPECT_EQ(pixels.widthUnit, HTML_UNIT_PIXELS);
    EXPECT_EQ(pixels.height, 30);
    EXPECT_FALSE(none.sizeGiven);

    TagFilter filter;
    filter.notifyProperty(attributes({}), nullptr);
    // Without attributes the mask has all 32 bits set.
    EXPECT_EQ(filter.mask, 0xFFFFFFFFu);
    TagTd td;
    // rowspan is left out here and must come out as 1, not 0.
    td.notifyProperty(attributes({{"colspan", "3"}, {"nowrap", "true"}, {"valign", "top"}}), nullptr);
    EXPECT_EQ(td.colspan, 3);
    EXPECT_EQ(td.rowspan, 1);
    EXPECT_TRUE(td.nowrap);
    EXPECT_EQ(td.valign, VALIGN_TOP);
    TagInput input;
    // The pattern and the clipping flag are not given, so the checks below show their defaults.
    input.notifyProperty(attributes({{"type", "text"}, {"window", "4"}}), nullptr);
    EXPECT_EQ(input.type, "text");
    EXPECT_EQ(input.window, 4);
    EXPECT_EQ(input.vali, ".*");
    EXPECT_TRUE(input.clipText);
}

// Fonts inherit from the enclosing font or the page's default, never "left".
TEST(MarkupModelTest, FontInheritance) {
    FakePage fake;
    // The outer font sets every inheritable property, the nested one sets none, and the last
    // stands after the outer one has closed. That separates inheritance from leftovers of an
    // earlier element.
    fake.show("<font name=\"Serif\" size=\"30\" align=\"right\" color=\"#00ff00\" left=\"2\" "
              "shadow=\"offset:2 -2;blur:1\" stroke=\"color:ff0000;size:3\"><font>x</font></font><font>y</font>",
              500);
    TagBase* outer = fake.page.getDomTree()->getFirstChild();
    // The static casts rely on the markup above having a font at each of these places. Text or
    // another element put there would make them invalid.
    auto* inner = static_cast<TagFont*>(outer->getFirstChild());
    auto* top = static_cast<TagFont*>(outer->getNextSibling());
    const engine::FontDefinition& d = inner->fontDefinition;
    EXPECT_EQ(d.fontName, "Serif");
    EXPECT_EQ(d.fontSize, 30);
    EXPECT_EQ(inner->align, HALIGN_RIGHT);
    EXPECT_EQ(inner->color, HtmlColor(0, 255, 0, 255));
    EXPECT_EQ(inner->left, 0);
    EXPECT_TRUE(d.shadow.enabled);
    EXPECT_EQ(d.shadow.offset, engine::Size(2, -2));
    EXPECT_EQ(d.shadow.blur, 1);
    // The shadow text names only offset and blur, so the opacity stays at 0.
    EXPECT_EQ(d.shadow.opacity, 0);
    EXPECT_TRUE(d.stroke.enabled);
    EXPECT_EQ(d.stroke.color, engine::Color3B(255, 0, 0));
    EXPECT_EQ(d.stroke.size, 3);
    EXPECT_EQ(static_cast<TagFont*>(outer)->left, 2);

    // These values come from the default font of the fake page. Nothing of the closed font may
    // carry over to its sibling.
    EXPECT_EQ(top->fontDefinition.fontName, "Helvetica-Bold");
    EXPECT_EQ(top->fontDefinition.fontSize, 20);
    EXPECT_EQ(top->color, HtmlColor(255, 255, 255, 255));
    EXPECT_FALSE(top->fontDefinition.shadow.enabled);
}

TEST(MarkupParserTest, TextRuns) {
    FakePage fake;
    // The leaves are written as text@x,y and joined by a bar. In this page each character is 10
    // wide, so the two spaces plus "ab" take 40 and "cd" starts at 40. The page is 1000 wide, so
    // none of the cases wraps.
    struct Case {
        const char* what;
        const char* markup;
        const char* leaves;
    } cases[] = {
        {"empty", "", ""},
        {"trimmed", "  \n\t hello world \r\n ", "hello world@0,0"},
        {"blank runs make no cells", "<font>a</font> \n <font>b</font>", "a@0,0|b@10,0"},
        {"runs split at an entity, each trimmed", "a &amp; b", "a@0,0|&@10,0|b@20,0"},
        {"unknown elements keep their text", "<font>x<blink>y</blink>z</font>", "x@0,0|y@10,0|z@20,0"},
        {"left spaces go only to runs directly in the font", "<font left=\"2\">ab<a>cd</a></font>",
         "  ab@0,0|cd@40,0"},
        {"text after a closed link has none", "<a href=\"h\">ab</a>cd", "ab@0,0|cd@20,0"},
    };
    for (const Case& c : cases) {
        fake.show(c.markup, 1000);
        EXPECT_EQ(fake.leaves(), c.leaves) << c.what;
    }
    fake.show("", 1000);
    EXPECT_EQ(fake.page.getHeight(), 0);
    EXPECT_EQ(fake.page.getCellTree()->getFirstChild(), nullptr);
    fake.show("<a href=\"h\">ab</a>cd", 1000);
    // The first leaf lies inside the link and can reach its tag; the second comes after the close
    // and must not inherit it.
    ASSERT_NE(fake.leaf(0)->getLinkTag(), nullptr);
    EXPECT_EQ(fake.leaf(0)->getLinkTag()->href, "h");
    EXPECT_EQ(fake.leaf(1)->getLinkTag(), nullptr);
}

TEST(MarkupParserTest, MalformedMarkupShowsOneErrorText) {
    FakePage fake;
    // The log is captured only while this object lives, so it has to exist before the page is
    // shown.
    LogLines log;
    fake.show("<font>ab</div>", 1000);
    // The "ab" read before the error is gone: the single error text replaces everything built so
    // far, in the node tree too.
    EXPECT_EQ(fake.leaves(), "Exception@0,0");
    auto* error = dynamic_cast<HtmlCellText*>(fake.leaf(0));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getFont(), fake.page.getErrorFont());
    EXPECT_EQ(error->getFont()->color, HtmlColor(255, 0, 0, 255));
    EXPECT_EQ(fake.page.getDomTree()->getChildCount(), 1);
    EXPECT_TRUE(log.contains("ExpatParser::parseXMLString - XML Parsing error 'mismatched tag'"));
    // An element left open is no exception: what was built stays.
    fake.show("<font>abc<div>de", 1000);
    // The div starts a new line, and lines are 20 high, which puts "de" at 0,20.
    EXPECT_EQ(fake.leaves(), "abc@0,0|de@0,20");
}

TEST(MarkupParserTest, ErrorTextsOfInputAndOfTagsWithoutHandler) {
    FakePage fake;
    fake.show("<input type=\"text\"/>", 1000);
    EXPECT_EQ(fake.leaves(), "Not Implement input tag type:text@0,0");
    EXPECT_EQ(static_cast<HtmlCellText*>(fake.leaf(0))->getFont(), fake.page.getErrorFont());
    // This proxy makes bare TagBase nodes, a class no tag handler is registered for. The message
    // names the class of the node, not the element "plain".
    HtmlTagFactory::getSingleton().registerCreateProxy("plain", new TTagFactory<TagBase>);
    fake.show("<plain/>", 1000);
    // Unregistering hands the proxy back, so it is deleted here. It also frees the name, because
    // the factory would otherwise go on using it.
    delete HtmlTagFactory::getSingleton().unregisterCreateProxy("plain");
    EXPECT_EQ(fake.leaves(), "Can't find tag handler for tag :TagBase@0,0");
}

// Deep nesting is followed to a fixed depth; deeper elements are skipped, their text is
// kept and every close still pairs with its open.
TEST(MarkupParserTest, NestingDeeperThanTheLimitIsSkipped) {
    FakePage fake;
    std::string markup;
    // Of the 200 divs 64 are followed and 136 skipped. The first 136 closes must therefore be
    // matched to skipped opens before any followed div is closed.
    for (int i = 0; i < 200; ++i) markup += "<div>";
    markup += "x";
    for (int i = 0; i < 200; ++i) markup += "</div>";
    markup += "<font>y</font>";
    fake.show(markup, 100);
    EXPECT_EQ(fake.leaves(), "x@0,0|y@0,20");
    int depth = 0;
    // Follows the first children down from the top, which is the whole chain because each div
    // holds a single child.
    for (TagBase* node = fake.page.getDomTree()->getFirstChild(); node; node = node->getFirstChild()) ++depth;
    EXPECT_EQ(depth, 64 + 1);  // 64 divs and the text
    // The outermost div and the font. If a close had been paired wrongly, the font would hang
    // inside a div or the parse would end in the error text.
    EXPECT_EQ(fake.page.getDomTree()->getChildCount(), 2);
}

TEST(MarkupParserTest, APageWithoutRendererOrFontParsesNothing) {
    // Only the system is set up here; the bare page gets neither a renderer nor a font. Declared
    // first, the system is destroyed after the page.
    testsupport::ScopedHtmlSystem system;
    HtmlPage page;
    LogLines log;
    page.setSource("<font>a</font>");
    EXPECT_EQ(page.getCellTree()->getFirstChild(), nullptr);
    EXPECT_TRUE(log.contains("no renderer"));
}

TEST(MarkupParserTest, RebuildingTheCellTreeGivesTheSameCells) {
    FakePage fake;
    // The markup covers left spaces, alignment and a table, which all have to be derived again
    // from the node tree, since the source is not set a second time.
    fake.show("<font left=\"1\">ab</font><div align=\"right\">cd</div><table><tr><td>e</td></tr></table>", 100);
    std::string before = fake.leaves();
    fake.page.rebuildCellTree();
    // New cells have no positions until they are laid out, and the compared text contains the
    // positions.
    fake.page.layout(true);
    EXPECT_EQ(fake.leaves(), before);
}

}  // namespace
