// Listener lists, local connections and the player log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/vm/ASCppFunction.h"
#include "swf/lib/ASLocalConnection.h"
#include "swf/vm/EventId.h"
#include "swf/core/Listener.h"
#include "swf/core/LocalConnectionManager.h"
#include "swf/core/Log.h"
#include "swf/runtime/Root.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::CallLog;
using swftest::get;
using swftest::set;
using swftest::text;

namespace {

// Exercises three ways of passing word on: a Listener list calling a method or event on its
// members, a LocalConnectionManager queue delivering messages by connection name, and log lines
// reaching the host. Script callbacks add a line to g_calls with the receiver's id and arguments,
// so the tests can check who was called, with what and in which order; frame advances are counted
// on the object itself. The fixture makes a new Root for each test, since notifications need one
// and the connection manager belongs to it.
class Counting : public ASObject {
public:
    explicit Counting(Player* player) : ASObject(player) {}
    void advance(float) override { ++advances; }
    int advances = 0;
};

// Calls of every member, in order, with the text of their arguments and this.
std::vector<std::string> g_calls;

// An object with id a called with "one" and 2 gives "a(one,2)"; without arguments the line is
// "a()".
void recordCall(const FunctionCall& call) {
    std::string line = text(get(call.thisPtr, "id")) + "(";
    for (int i = 0; i < call.nargs; ++i) line += (i ? "," : "") + text(call.arg(i));
    g_calls.push_back(line + ")");
}

// A receiver that sends another message while it is called.
void sendAgain(const FunctionCall& call) {
    recordCall(call);
    Root* root = call.thisPtr->getRoot();
    LocalConnectionManager::Message message;
    message.m_connection = "chat";
    message.m_method = "echo";
    // send just queues the message, so the receiver isn't called again from inside its own call.
    root->getLocalConnectionManager().send(message);
}

class ListenerLists : public swftest::PlayerFixture {
protected:
    void SetUp() override {
        swftest::PlayerFixture::SetUp();
        // The call list is global, so lines from an earlier test would otherwise spoil the
        // comparisons.
        g_calls.clear();
        // The base SetUp must run first because it provides the player; TearDown goes the other
        // way and drops the root before the player.
        m_root = new Root(player());
    }
    void TearDown() override {
        m_root = nullptr;
        swftest::PlayerFixture::TearDown();
    }

    // The caller has to hold the result in a smart_ptr, because a Listener's weak reference won't
    // keep it alive.
    ASObject* member(const char* id) {
        ASObject* object = new ASObject(player());
        set(object, "id", ASValue(id));
        set(object, "onPing", ASValue(new ASCppFunction(player(), &recordCall)));
        return object;
    }

    smart_ptr<Root> m_root;
};

}  // namespace

TEST_F(ListenerLists, MembersAreWeakAndSlotsAreReused) {
    Listener list;
    smart_ptr<ASObject> a = member("a");
    smart_ptr<ASObject> b = member("b");
    list.add(a);
    // A second add of the same object and an add of null are both ignored, so the size stays 1.
    list.add(a);
    list.add(nullptr);
    EXPECT_EQ(1, list.size());
    list.add(b);
    list.remove(a);
    EXPECT_EQ(1, list.size());
    EXPECT_EQ(2, list.slotCount());  // slots are not compacted

    smart_ptr<ASObject> c = member("c");
    list.add(c);  // takes a's old slot, ahead of b
    EXPECT_EQ(2, list.slotCount());
    EXPECT_EQ(c.get_ptr(), list[0]);
    EXPECT_EQ(b.get_ptr(), list[1]);
    EXPECT_EQ(b.get_ptr(), list[StringI("1")]);
    EXPECT_EQ(c.get_ptr(), list[StringI("text")]);  // atoi: member 0
    // An index past the end or below zero gives null rather than an error.
    EXPECT_EQ(nullptr, list[2]);
    EXPECT_EQ(nullptr, list[-1]);

    smart_ptr<ASObject> stranger = member("x");
    list.remove(stranger);
    EXPECT_EQ(2, list.size());

    // A member that dies leaves an empty slot; the heap would otherwise keep it.
    weak_ptr<ASObject> dying(c.get_ptr());
    c = nullptr;
    // Dropping c isn't enough to destroy the object. Marking the heap as garbage and clearing it
    // twice does, and the weak pointer confirms this before the list is checked.
    player()->setAsGarbage();
    player()->clearGarbageWait();
    player()->clearGarbageWait();
    ASSERT_EQ(nullptr, dying.get_ptr());
    EXPECT_EQ(1, list.size());
    // Indexing counts live members, not slots: b sits in the second slot but is member 0 while the
    // first slot is empty.
    EXPECT_EQ(b.get_ptr(), list[0]);
    smart_ptr<ASObject> d = member("d");
    list.add(d);
    EXPECT_EQ(2, list.slotCount());
    // The new member takes the dead member's slot, so it comes ahead of b although it was added
    // later.
    EXPECT_EQ(d.get_ptr(), list[0]);

    ASEnvironment env(player(), 8);
    list.enumerate(&env);
    ASSERT_EQ(2, env.getStackSize());
    // enumerate pushes the indices of the live members, not the members themselves.
    EXPECT_EQ(0.0, env.bottom(0).toNumber());
    EXPECT_EQ(1.0, env.bottom(1).toNumber());
}

TEST_F(ListenerLists, NotifyCallsEachLiveMemberWithTheArgumentsInOrder) {
    Listener list;
    smart_ptr<ASObject> a = member("a");
    smart_ptr<ASObject> b = member("b");
    // Has no onPing method, so notify must pass over it and still reach b.
    smart_ptr<ASObject> silent = new ASObject(player());
    list.add(a);
    list.add(silent);
    list.add(b);

    ASEnvironment env(player(), 1000);
    // Arguments are pushed last first, which leaves the first one on top, where getTopIndex
    // points.
    env.push(ASValue(2));  // last first
    env.push(ASValue("one"));
    ASValue result;
    list.notify(String("onPing"), FunctionCall(&result, nullptr, &result, &env, 2, env.getTopIndex(), "broadcastMessage"));
    EXPECT_EQ((std::vector<std::string>{"a(one,2)", "b(one,2)"}), g_calls);
    // notify leaves the caller's arguments on the stack; removing them is the caller's task.
    EXPECT_EQ(2, env.getStackSize());

    // Without a root nothing happens.
    g_calls.clear();
    m_root = nullptr;
    list.notify(String("onPing"), FunctionCall(&result, nullptr, &result, &env, 2, env.getTopIndex(), "x"));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ListenerLists, AdvanceAndEventsWorkOnACopy) {
    Listener list;
    std::vector<smart_ptr<Counting>> members;
    for (int i = 0; i < 70; ++i) {  // past the inline copy of 64
        members.push_back(new Counting(player()));
        list.add(members.back());
    }
    list.advance(0.1f);
    // A count of exactly 1 shows that no member was skipped or advanced twice.
    for (const auto& m : members) EXPECT_EQ(1, m->advances);

    set(members[3], "onLoad", ASValue(new ASCppFunction(player(), &recordCall)));
    set(members[3], "id", ASValue("m3"));
    // Of the 70 members just this one has an onLoad handler, so a single line is expected.
    list.notify(EventId(EventId::LOAD));
    EXPECT_EQ(std::vector<std::string>{"m3()"}, g_calls);

    list.alive();  // marks without a collection open: nothing to re-stamp
    EXPECT_EQ(70, list.size());
}

TEST_F(ListenerLists, LocalConnectionDeliversToEveryConnectionOfTheName) {
    ASEnvironment env(player(), 1000);
    auto connect = [&](const char* id, const char* name) {
        ASLocalConnection* connection = new ASLocalConnection(player());
        set(connection, "id", ASValue(id));
        set(connection, "onMessage", ASValue(new ASCppFunction(player(), &recordCall)));
        set(connection, "echo", ASValue(new ASCppFunction(player(), &recordCall)));
        set(connection, "talk", ASValue(new ASCppFunction(player(), &sendAgain)));
        env.push(ASValue(name));
        ASValue result;
        const ASValue self(connection);
        ASLocalConnection::connect(FunctionCall(&result, connection, &self, &env, 1, env.getTopIndex()));
        // A connection that already has a name refuses another. The checks below find the name
        // still "chat" and three connections, not six.
        env.push(ASValue("second name"));
        ASLocalConnection::connect(FunctionCall(&result, connection, &self, &env, 1, env.getTopIndex()));
        env.setStackSize(0);
        return connection;
    };
    ASLocalConnection* first = connect("first", "chat");
    connect("other", "Chat");  // names are case-sensitive
    connect("second", "chat");
    EXPECT_STREQ("chat", first->getConnectionName().c_str());
    LocalConnectionManager& manager = m_root->getLocalConnectionManager();
    EXPECT_EQ(3, manager.getConnections().size());

    ASValue result;
    const ASValue self(first);
    // Pushed in reverse, so send sees the connection name, the method name and then the arguments
    // a and b.
    env.push(ASValue("b"));
    env.push(ASValue("a"));
    env.push(ASValue("onMessage"));
    env.push(ASValue("chat"));
    ASLocalConnection::send(FunctionCall(&result, first, &self, &env, 4, env.getTopIndex()));
    ASLocalConnection::send(FunctionCall(&result, first, &self, &env, 1, env.getTopIndex()));  // too few
    LocalConnectionManager::Message nobody;
    nobody.m_connection = "nobody";
    nobody.m_method = "onMessage";
    // Queued although no connection has this name: receivers are looked up at delivery. With the
    // valid message and the one below, that makes three; the call with too few arguments adds
    // none.
    manager.send(nobody);
    LocalConnectionManager::Message notAFunction;
    notAFunction.m_connection = "chat";
    // id is a string on the receivers, so the message finds them but there is nothing to call.
    notAFunction.m_method = "id";
    manager.send(notAFunction);
    EXPECT_EQ(3, manager.getQueuedCount());

    manager.update(player());
    // Delivery follows the order of connecting and skips the connection named "Chat".
    EXPECT_EQ((std::vector<std::string>{"first(a,b)", "second(a,b)"}), g_calls);
    EXPECT_EQ(0, manager.getQueuedCount());

    // A message sent by a receiver waits for the next pass.
    g_calls.clear();
    LocalConnectionManager::Message talk;
    talk.m_connection = "chat";
    talk.m_method = "talk";
    manager.send(talk);
    manager.update(player());
    EXPECT_EQ((std::vector<std::string>{"first()", "second()"}), g_calls);
    // Each of the two receivers sent one echo during the pass, and both are still waiting.
    EXPECT_EQ(2, manager.getQueuedCount());
    manager.update(player());
    // Two echoes reach two receivers each, adding four lines to the first two. echo sends nothing,
    // so the queue is then empty.
    EXPECT_EQ((std::vector<std::string>{"first()", "second()", "first()", "second()", "first()", "second()"}),
              g_calls);
    EXPECT_EQ(0, manager.getQueuedCount());
}

TEST_F(ListenerLists, LogLinesAreCutAt499Characters) {
    m_host.clearLines();
    const std::string exact(499, 'x');
    logMsg("%s", exact.c_str());
    // The limit applies to the formatted text: the first part fills all 499 characters and the
    // tail is dropped.
    logError("%s%s", exact.c_str(), "tail beyond the buffer");
    logMsg("%s", "%s %n %d");  // a message is passed on as text, never as a format
    ASSERT_EQ(3u, m_host.lines().size());
    EXPECT_EQ(exact, m_host.lines()[0].text);
    EXPECT_FALSE(m_host.lines()[0].error);
    EXPECT_EQ(exact, m_host.lines()[1].text);
    EXPECT_TRUE(m_host.lines()[1].error);
    EXPECT_EQ("%s %n %d", m_host.lines()[2].text);
}
