// The net classes and the ActionScript 2 global object: local connections between two
// players of one context (delivered at each root's next advance, the sender's included,
// objects as undefined), a connection whose name is no string, a receiver that sends to
// itself, NetConnection and NetStream, and _global's rows of these classes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swf/core/LocalConnectionManager.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/vm/AS3Engine.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
#include "tests/support/swf/RuntimeFixture.h"
#include "tests/support/swf/ScriptLines.h"
#include "tests/swf/lib/NativeCalls.h"

using namespace swf;
using namespace testsupport;
using namespace swftest::script;

namespace {

constexpr float kFrame = 1.0f / 24.0f;

const As2Expr undefinedValue = as2Var("noSuchVariable");

// A one-frame movie whose frame runs the statements, then stops.
std::vector<uint8_t> movieBytes(const std::vector<As2Statement>& statements) {
    As2Assembler script;
    for (const As2Statement& statement : statements) statement(script);
    script.op(swf::ACTION_STOP).end();
    return oneFrameMovie(script.bytes());
}

// A connection "name" connected under the name with the method "m" tracing its
// arguments after the text.
As2Statement receiver(const std::string& name, const std::string& connection, const std::string& heard) {
    return all({setVar(name, as2New("LocalConnection", {})),
                setMember(var(name), "m", tracer(heard, {"a", "b"})),
                run(call(var(name), "connect", {str(connection)}))});
}

// A receiver "r" connected as "self" whose method "again" traces "again" and sends the
// message "again" to "self" `sends` times; the frame sends it the first one.
std::vector<uint8_t> selfSenderMovie(int sends) {
    auto sendAgain = [sends](As2Assembler& body) {
        for (int i = 0; i < sends; ++i) as2Do(body, call(var("r"), "send", {str("self"), str("again")}));
    };
    return movieBytes({
        setVar("r", as2New("LocalConnection", {})),
        setMember(var("r"), "again", tracer("again", {}, sendAgain)),
        run(call(var("r"), "connect", {str("self")})),
        run(call(var("r"), "send", {str("self"), str("again")})),
    });
}

class NetClasses : public swftest::RuntimeFixture {
protected:
    void TearDown() override {
        m_otherRoot = nullptr;
        m_other = nullptr;
        RuntimeFixture::TearDown();
    }
    // A second player of the same context, with its own root.
    Root* loadOther(const std::vector<uint8_t>& bytes) {
        writeFile(pathOf("other.swf"), bytes);
        m_other = new Player();
        m_otherRoot = m_other->loadFile(pathOf("other.swf").c_str());
        return m_otherRoot.get_ptr();
    }

    smart_ptr<Player> m_other;
    smart_ptr<Root> m_otherRoot;
};

}  // namespace

TEST_F(NetClasses, ALocalConnectionSendReachesEveryPlayerAtItsNextAdvance) {
    ASSERT_NE(nullptr, loadOther(movieBytes({receiver("lc", "c", "B heard")})));
    m_otherRoot->advance(kFrame, false);  // connects
    ASSERT_NE(nullptr, loadRoot(movieBytes({
                           receiver("lc", "c", "A heard"),
                           receiver("other", "d", "A other"),
                           run(call(var("lc"), "send", {str("c"), str("m"), num(1), as2Object({})})),
                           run(call(var("lc"), "send", {str("c")})),  // too few: nothing
                           [](As2Assembler& code) { as2Trace(code, str("sent")); },
                       })));
    m_root->advance(kFrame, false);
    EXPECT_EQ(std::vector<std::string>{"sent"}, takeTraces());
    m_root->advance(kFrame, false);
    EXPECT_EQ(std::vector<std::string>{"A heard 1 undefined"}, takeTraces());
    m_otherRoot->advance(kFrame, false);
    EXPECT_EQ(std::vector<std::string>{"B heard 1 undefined"}, takeTraces());
    m_root->advance(kFrame, false);
    m_otherRoot->advance(kFrame, false);
    EXPECT_TRUE(takeTraces().empty());
}

// A name that is no string names the empty connection. The connection stays registered
// once however often it connects again; a later connect with a string only names it.
TEST_F(NetClasses, ANameThatIsNoStringIsEmptyAndAConnectionIsRegisteredOnce) {
    const As2Expr n = var("n");
    ASSERT_NE(nullptr, loadRoot(movieBytes({
                           setVar("n", as2New("LocalConnection", {})),
                           setMember(n, "m", tracer("n heard", {"a"})),
                           run(call(n, "connect", {num(5)})),
                           run(call(n, "connect", {num(6)})),
                           run(call(n, "connect", {as2Null()})),
                           run(call(n, "send", {str(""), str("m"), str("empty")})),
                       })));
    m_root->advance(kFrame, false);
    m_root->advance(kFrame, false);
    EXPECT_EQ(std::vector<std::string>{"n heard empty"}, takeTraces());
    EXPECT_EQ(1, m_root->getLocalConnectionManager().getConnections().size());
    EXPECT_EQ(1, countLogged("the connection is registered already"));

    ASValue connection = swftest::get(rootMovie(), "n");
    swftest::callMember(player(), connection, "connect", {ASValue("x")});
    swftest::callMember(player(), connection, "connect", {ASValue("y")});  // named: refused
    swftest::callMember(player(), connection, "send", {ASValue("x"), ASValue("m"), ASValue("once")});
    swftest::callMember(player(), connection, "send", {ASValue("y"), ASValue("m"), ASValue("never")});
    m_root->advance(kFrame, false);
    EXPECT_EQ((std::vector<std::string>{"n heard once"}), takeTraces());
    EXPECT_EQ(1, m_root->getLocalConnectionManager().getConnections().size());
    EXPECT_EQ(1, countLogged("the connection is registered already"));
}

// A receiver that sends to itself twice per call would double the queue at every advance:
// the queue stops at its bound, and the first message dropped is logged.
TEST_F(NetClasses, AReceiverThatSendsToItselfTwiceStaysAtTheQueuesBound) {
    ASSERT_NE(nullptr, loadRoot(selfSenderMovie(2)));
    const int bound = LocalConnectionManager::kMaxQueuedMessages;
    LocalConnectionManager& manager = m_root->getLocalConnectionManager();
    m_root->advance(kFrame, false);
    EXPECT_EQ(1, manager.getQueuedCount());
    std::vector<int> queued;
    for (int i = 0; i < 14; ++i) {
        m_root->advance(kFrame, false);
        queued.push_back(manager.getQueuedCount());
    }
    takeTraces();
    EXPECT_EQ((std::vector<int>{2, 4, 8, 16, 32, 64, 128, 256, 512, bound, bound, bound, bound, bound}), queued);
    EXPECT_EQ(1, countLogged("more are dropped"));
}

TEST_F(NetClasses, AReceiverThatSendsToItselfIsCalledOncePerAdvance) {
    ASSERT_NE(nullptr, loadRoot(selfSenderMovie(1)));
    m_root->advance(kFrame, false);
    for (int i = 0; i < 3; ++i) {
        m_root->advance(kFrame, false);
        EXPECT_EQ(std::vector<std::string>{"again"}, takeTraces()) << i;
    }
}

TEST_F(NetClasses, NetConnectionAcceptsOnlyNullAndNetStreamIsNeverMade) {
    const As2Expr nc = var("nc");
    std::vector<std::string> expected;
    const std::vector<uint8_t> script = scriptOf(
        {
            {setVar("nc", as2New("NetConnection", {})), call(nc, "connect", {as2Null()}), "true"},
            {nothing(), call(nc, "connect", {str("rtmp://example.com/app")}), "false"},
            {nothing(), call(nc, "connect", {undefinedValue}), "false"},
            {nothing(), call(nc, "connect"), "false"},
            {nothing(), call(nc, "connect", {as2Null(), num(1)}), "false"},
            {nothing(), as2TypeOf(as2New("NetStream", {nc})), "undefined"},
        },
        &expected);
    ASSERT_NE(nullptr, loadRoot(oneFrameMovie(script)));
    m_root->advance(kFrame, false);
    EXPECT_EQ(expected, takeTraces());
    EXPECT_TRUE(logged("video requires FFMPEG library"));
    ASObject* connection = swftest::get(rootMovie(), "nc").toObject();
    ASSERT_TRUE(connection && connection->is(AS_NETCONNECTION));

    // ActionScript 3 movies find the class in flash.net.
    ASClass* cls = player()->getAS3Engine().findClass(String("flash.net"), String("NetConnection"), true);
    ASSERT_NE(nullptr, cls);
    smart_ptr<ASObject> made = player()->getAS3Engine().createObject(String("flash.net"), String("NetConnection"));
    ASSERT_TRUE(made && made->is(AS_NETCONNECTION));
    EXPECT_TRUE(swftest::get(made.get_ptr(), "connect").isFunction());
}

TEST_F(NetClasses, GlobalHoldsTheClassesWithoutListingThem) {
    EXPECT_TRUE(swftest::enumerated(player()->getGlobal()).empty());
    struct Row {
        const char* name;
        const char* type;
    };
    const Row rows[] = {
        {"Sound", "function"},         {"TextField", "function"},       {"TextFormat", "function"},
        {"MovieClipLoader", "function"}, {"Selection", "object"},        {"NetStream", "function"},
        {"NetConnection", "function"}, {"LocalConnection", "function"}, {"Key", "object"},
        {"AsBroadcaster", "object"},
    };
    std::vector<ScriptLine> lines;
    for (const Row& row : rows) lines.push_back({nothing(), as2TypeOf(var(row.name)), row.type});
    lines.push_back({setMember(var("_global"), "mine", num(1)), member(var("_global"), "mine"), "1"});
    std::vector<std::string> expected;
    const std::vector<uint8_t> script = scriptOf(lines, &expected);
    ASSERT_NE(nullptr, loadRoot(oneFrameMovie(script)));
    m_root->advance(kFrame, false);
    EXPECT_EQ(expected, takeTraces());
    // What scripts (and the root: "Viewport") add is listed, no built-in row.
    const std::vector<std::string> listed = swftest::enumerated(player()->getGlobal());
    EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), "mine"));
    for (const Row& row : rows) EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), row.name)) << row.name;
}
