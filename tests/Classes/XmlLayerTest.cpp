/*
 * Checks the XML parser, the attribute block it hands to handlers and the UTF-8/UTF-16
 * conversions. The parser tests pass in a handler that turns each callback into a short string, so
 * a whole parse can be compared as one ordered list. Failures take two forms: a false result, or
 * an exception whose message is also logged.
 */
#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ExpatParser.h"
#include "Classes/Utf16String.h"
#include "tests/Classes/LogRecorder.h"

namespace {

// An element start is written with its attributes in index order, for example "<a a=1 b=2>", and
// text is put in quotes so that stray blanks would show.
struct Recorder : public XMLHandler {
    std::vector<std::string> events;
    void elementStart(const std::string& name, const XMLAttributes& attributes) override {
        std::string e = "<" + name;
        for (size_t i = 0; i < attributes.getCount(); ++i)
            e += " " + attributes.getName(i) + "=" + attributes.getValue(i);
        events.push_back(e + ">");
    }
    void elementEnd(const std::string& name) override { events.push_back("</" + name + ">"); }
    void text(const std::string& characters) override { events.push_back("'" + characters + "'"); }
};

using Events = std::vector<std::string>;

}  // namespace

TEST(ExpatParserTest, DataReportsEventsWithAttributesInNameOrder) {
    Recorder r;
    // The attributes are written b first but reported a first, since the block orders them by name
    // and not by position in the document.
    std::string doc = "<a b=\"2\" a=\"1\"><c/>x</a>";
    EXPECT_TRUE(ExpatParser().parseXMLData(r, doc.data(), doc.size()));
    EXPECT_EQ(r.events, (Events{"<a a=1 b=2>", "<c>", "</c>", "'x'", "</a>"}));

    Recorder bad;
    std::string broken = "<a><b></a>";
    // On whole documents a mismatched tag gives false and no exception. The handler must cope with
    // a partial sequence, as events already delivered are not taken back.
    EXPECT_FALSE(ExpatParser().parseXMLData(bad, broken.data(), broken.size()));
    EXPECT_EQ(bad.events, (Events{"<a>", "<b>"}));  // the events before the error arrived
}

TEST(ExpatParserTest, StringFragmentCases) {
    {
        Recorder r;
        // Two elements with text between them are not a valid document on their own, yet a
        // fragment may have this form.
        EXPECT_TRUE(ExpatParser().parseXMLString(r, "<p>1</p>t<q/>"));
        EXPECT_EQ(r.events, (Events{"<p>", "'1'", "</p>", "'t'", "<q>", "</q>"}));  // never the root
    }
    {
        Recorder r;
        EXPECT_TRUE(ExpatParser().parseXMLString(r, ""));
        EXPECT_TRUE(r.events.empty());
    }
    {
        Recorder r;
        // Starting from true means that only the returned value can make the check below pass.
        bool ok = true;
        EXPECT_NO_THROW(ok = ExpatParser().parseXMLString(r, "<open>text"));
        EXPECT_FALSE(ok);  // well formed so far, but left open
    }
    {
        Recorder r;
        LogRecorder log;
        const std::string fragment = "<a>x</b>";
        try {
            ExpatParser().parseXMLString(r, fragment);
            FAIL() << "no exception";
        } catch (const Poco::Exception& e) {
            std::string message = e.message();
            // A match at position 0 means that the message starts with this text. The fragment
            // itself comes last, so the tail of the message is compared with it.
            EXPECT_EQ(message.rfind("ExpatParser::parseXMLString - XML Parsing error '", 0), 0u) << message;
            EXPECT_NE(message.find("' at line 1 at column "), std::string::npos) << message;
            EXPECT_EQ(message.substr(message.size() - fragment.size()), fragment);
            EXPECT_EQ(e.code(), 0);
            EXPECT_TRUE(log.contains(message));
        }
    }
}

TEST(XMLAttributesTest, GettersTable) {
    XMLAttributes a;
    a.add("int", "12abc");
    a.add("space", "  7");
    a.add("float", "2.5x");
    a.add("t", "true");
    a.add("one", "1");
    a.add("f", "false");
    a.add("zero", "0");
    a.add("yes", "True");
    a.add("word", "abc");
    // Leading blanks are skipped and reading stops at the first character that is not part of the
    // number, so "12abc" gives 12. Text without any digits, like "abc", gives the default and not
    // 0.
    EXPECT_EQ(a.getValueAsInteger("int", -1), 12);
    EXPECT_EQ(a.getValueAsInteger("space", -1), 7);
    EXPECT_EQ(a.getValueAsInteger("missing", -1), -1);
    EXPECT_EQ(a.getValueAsInteger("word", -1), -1);
    EXPECT_FLOAT_EQ(a.getValueAsFloat("float", 0), 2.5f);
    EXPECT_TRUE(a.getValueAsBool("t", false));
    EXPECT_TRUE(a.getValueAsBool("one", false));
    EXPECT_FALSE(a.getValueAsBool("f", true));
    EXPECT_FALSE(a.getValueAsBool("zero", true));
    // Asking with both defaults shows that the default comes back, rather than a fixed value.
    EXPECT_TRUE(a.getValueAsBool("yes", true));    // "True" is not one of the four
    EXPECT_FALSE(a.getValueAsBool("yes", false));
    EXPECT_EQ(a.getValueAsString("missing", "d"), "d");
    a.add("int", "5");
    EXPECT_EQ(a.getValueAsInteger("int", 0), 5);  // replaced
    a.remove("int");
    EXPECT_FALSE(a.exists("int"));

    LogRecorder log;
    // Reading a missing name directly yields an empty string and a log line.
    EXPECT_EQ(a.getValue("nothing"), "");
    EXPECT_TRUE(log.contains("XMLAttributes::getValue - no value exists for an attribute named '"));
    // Eight attributes are left at this point, so index 100 is past the end.
    EXPECT_EQ(a.getName(100), "");
    EXPECT_TRUE(log.contains("XMLAttributes::getName - The specified index is out of range for this XMLAttributes block."));
}

TEST(Utf16StringTest, ConvertsBothWays) {
    // The literal is split because a hex escape would otherwise take the letter a as another
    // digit. The three bytes form one unit: 0x4000 + 0xE00 + 0x2D = 0x4E2D.
    Utf16String u = utf8_to_utf16("\xE4\xB8\xAD" "a");
    EXPECT_EQ(u, (Utf16String{0x4E2D, 'a'}));
    EXPECT_EQ(utf16_to_utf8(u), "\xE4\xB8\xAD" "a");
    // The byte 0xFF never occurs in UTF-8, and such input gives an empty result.
    EXPECT_TRUE(utf8_to_utf16("\xFF").empty());
}
