#include <gtest/gtest.h>

#include "tests/support/ScriptEngineFixture.h"

namespace {

class ExpatModuleTest : public testsupport::ScriptEngineFixture {};

}  // namespace

TEST_F(ExpatModuleTest, CallbacksTextAndStoppingOnTrue) {
    ASSERT_EQ(run("events = {}\n"
                  "ok = expat.eval('<a x=\"1\"><b>t</b></a>',\n"
                  "  function(name, attrs) events[#events + 1] = 'start ' .. name .. (attrs.x or '') end,\n"
                  "  function(name) events[#events + 1] = 'end ' .. name end,\n"
                  "  function(text) events[#events + 1] = 'text ' .. text end)\n"),
              "");
    EXPECT_EQ(eval("ok"), "true");
    EXPECT_EQ(eval("table.concat(events, ',')"), "start a1,start b,text t,end b,end a");

    // A start callback that answers true stops all later events, and eval still succeeds.
    ASSERT_EQ(run("n = 0 stopped = expat.eval('<a><b/><c/></a>', function() n = n + 1 return true end,\n"
                  "  function() n = n + 100 end)"),
              "");
    EXPECT_EQ(eval("stopped"), "true");
    EXPECT_EQ(eval("n"), "1");
    // Two results, the first true, do not stop.
    ASSERT_EQ(run("n = 0 expat.eval('<a><b/></a>', function() n = n + 1 return true, 2 end)"), "");
    EXPECT_EQ(eval("n"), "2");
    // Only a text callback: the element handlers are not installed.
    ASSERT_EQ(run("texts = {} expat.eval('<a>x<b>y</b></a>', nil, nil, function(t) texts[#texts + 1] = t end)"), "");
    EXPECT_EQ(eval("table.concat(texts)"), "xy");
    // A script error in a callback is logged and parsing goes on.
    ASSERT_EQ(run("n = 0 okAfterError = expat.eval('<a><b/></a>', function() n = n + 1 error('boom') end)"), "");
    EXPECT_EQ(eval("n"), "2");
    EXPECT_EQ(eval("okAfterError"), "true");
    EXPECT_EQ(countLogged("[LUA ERROR] "), 2u);
}

TEST_F(ExpatModuleTest, SyntaxErrorsAndUnreadableFiles) {
    ASSERT_EQ(run("r, message = expat.eval('<a>\\n<b>\\n</a>')"), "");
    EXPECT_EQ(eval("r"), "nil");
    std::string message = eval("message");
    EXPECT_EQ(message.rfind("parsing data[[\r\n<a>\n<b>\n</a>\r\n]] error:mismatched tag at line ", 0), 0u) << message;
    EXPECT_EQ(message.substr(message.size() - 6), "line 3");
    EXPECT_TRUE(logged(message));

    ASSERT_EQ(run("r, message = expat.load('missing.xml')"), "");
    EXPECT_EQ(eval("r"), "nil");
    EXPECT_EQ(eval("message"), "error open xml:missing.xml");
    EXPECT_TRUE(logged("error open xml:missing.xml"));
    EXPECT_NE(run("expat.eval()").find("bad argument #1"), std::string::npos);
}
