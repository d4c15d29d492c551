// Scripts using the Lua module NetClient in the script engine's own state, driven by a
// frame pump, against the python frame peer (which checks every frame it gets).

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/NetReactor.h"
#include "net/NetSystem.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "tests/support/FramePeer.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/ScriptEngineFixture.h"

using testsupport::FramePeer;

namespace {

// The client every test starts from: handlers record states and messages (the body
// decoded as the script asks through `decode`, by default its raw bytes) with the frame
// number they arrived in.
const char* const kScript = R"(
    frame = 0
    states = {}
    msgs = {}
    decode = function(body) return NetStream.getReadData(body) end
    function onMessage(main, sub, extra, body)
        msgs[#msgs + 1] = {main = main, sub = sub, extra = extra, body = decode(body), frame = frame}
    end
    function onState(s) states[#states + 1] = s end
    function statesText() local t = {} for i, s in ipairs(states) do t[i] = tostring(s) end return table.concat(t, ",") end
    function sendText(client, main, sub, text)
        local s = NetStream.new(text)
        client:send(main, sub, s)
        NetStream.delete(s)
    end
)";

// Scripts send through a NetClient, the peer answers, and the scheduler update in frame() hands
// states and messages to the Lua handlers, which store them in states and msgs. State 2 means
// connected, 0 closed. The main number of a message chooses how the peer behaves; 1 is the plain
// echo.
class LuaNetClientTest : public testsupport::ScriptEngineFixture {
protected:
    // The default argument makes this the default constructor the tests need, while a derived
    // fixture can start the peer with other options.
    explicit LuaNetClientTest(const FramePeer::Options& options = FramePeer::Options()) : peer(options) {}

    // The base SetUp creates the state the script runs in. The peer is a member and already
    // listens, so its port is known here.
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        ASSERT_EQ(run(kScript), "");
        ASSERT_EQ(run("PORT = " + std::to_string(peer.port())), "");
    }

    // The number goes up before the update, so what arrives during the update is marked with this
    // frame.
    void frame() {
        run("frame = frame + 1");
        engine::Director::getInstance()->getScheduler()->update(1.0f / 60);
    }

    // Runs frames until the Lua expression is true.
    bool pumpUntil(const std::string& condition, int timeoutMs = 5000) {
        // Real time limits the wait, not the number of frames. The condition is looked at before
        // the first frame, so one that already holds runs none.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (eval(condition) != "true") {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // For checks that something does not happen: there is nothing to wait for, so the time is
    // simply used up.
    void pumpFor(int ms) { pumpUntil("false", ms); }

    // An ASSERT failing here leaves this helper but not the test that called it. The global client
    // is replaced, and states keeps its old entries.
    void connectClient() {
        ASSERT_EQ(run("client = NetClient.new(onMessage, onState) client:connect('127.0.0.1', PORT)"), "");
        ASSERT_TRUE(pumpUntil("client:state() == 2")) << eval("statesText()");
    }

    NetSystem* netSystem() { return GameScriptHost::instance()->getNetSystem(); }

    FramePeer peer;
};

}  // namespace

TEST_F(LuaNetClientTest, ConnectsOnceAndEchoesEveryTypeCode) {
    connectClient();
    // A few more frames, so that a connected state reported twice would show in the next check.
    pumpFor(50);
    EXPECT_EQ(eval("statesText()"), "2");
    // Each pair is a type code and a value. The first value is read back before sending, so the
    // body starts with the second and decode counts from 2. Sending leaves the stream unread:
    // getReadSize after it still gives the size of what was sent. 0.25 and -1.125 are exact in
    // binary and print unchanged.
    ASSERT_EQ(run(R"(
        values = {{1, true}, {2, 200}, {3, -100}, {4, -30000}, {5, 60000}, {6, -2000000000},
                  {7, -1}, {8, 0.25}, {9, 123456789012}, {10, "h\195\169llo"}, {11, -1.125},
                  {13, "0123456789abcdef"}}
        local s = NetStream.new()
        for _, v in ipairs(values) do NetStream.writeValue(s, v[1], v[2]) end
        NetStream.writeValue(s, 10, "second read")
        NetStream.readValue(s, 1)  -- sent are the unread bytes only
        client:send(1, 77, s)
        sentSize = NetStream.getReadSize(s)
        NetStream.delete(s)
        decode = function(body)
            local t = {}
            for i = 2, #values do t[#t + 1] = tostring(NetStream.readValue(body, values[i][1])) end
            t[#t + 1] = NetStream.readValue(body, 10)
            return table.concat(t, " ")
        end
    )"),
              "");
    ASSERT_TRUE(pumpUntil("#msgs == 1")) << eval("statesText()");
    // The echoed extra field must equal the size of the body sent; if it does not, the real number
    // is printed in the failure.
    EXPECT_EQ(eval("msgs[1].main .. ' ' .. msgs[1].sub .. ' ' .. (msgs[1].extra == sentSize and 'extra' or msgs[1].extra)"),
              "1 77 extra");
    // The bytes C3 A9 are the 195 and 169 of the Lua string, one letter in UTF-8.
    EXPECT_EQ(eval("msgs[1].body"),
              "200 -100 -30000 60000 -2000000000 -1 0.25 123456789012 h\xC3\xA9llo -1.125 0123456789abcdef second read");
    EXPECT_EQ(peer.badCount(), 0u);
}

// The first reply comes in pieces and must give one message of 500 bytes. The second request is
// answered by two messages, subs 5 and 6, that arrive together and must both be handed over in one
// frame.
TEST_F(LuaNetClientTest, SplitRepliesAndMergedFrames) {
    connectClient();
    ASSERT_EQ(run("sendText(client, 2, 1, string.rep('s', 500)) sendText(client, 3, 5, 'two')"), "");
    ASSERT_TRUE(pumpUntil("#msgs == 3")) << eval("#msgs");
    EXPECT_EQ(eval("#msgs[1].body .. ' ' .. msgs[2].sub .. msgs[3].sub .. ' ' .. tostring(msgs[2].frame == msgs[3].frame)"),
              "500 56 true");
}

TEST_F(LuaNetClientTest, PeerClosingAndRefusedPortEndInZero) {
    connectClient();
    // Main 8 makes the peer close the connection.
    ASSERT_EQ(run("sendText(client, 8, 0, '')"), "");
    ASSERT_TRUE(pumpUntil("client:state() == 0"));
    EXPECT_EQ(eval("statesText()"), "2,0");

    uint16_t closed = testsupport::freeLoopbackPort();
    // The same client object connects again after its close. The states are emptied first so that
    // only the new attempt is seen.
    ASSERT_EQ(run("states = {} client:connect('127.0.0.1', " + std::to_string(closed) + ")"), "");
    // state() is 0 from the close before, so waiting for 0 would return at once and prove nothing.
    pumpFor(300);
    // A refused connection reports 0 once and never 2.
    EXPECT_EQ(eval("statesText()"), "0");
}

TEST_F(LuaNetClientTest, BadMagicIsDroppedAndTheClientLives) {
    connectClient();
    ASSERT_EQ(run("sendText(client, 4, 0, 'gone')"), "");
    // A dropped frame gives the script no sign, so a fixed time is pumped.
    pumpFor(200);
    EXPECT_EQ(eval("#msgs"), "0");
    EXPECT_EQ(countLogged("magicCode is error : 305419896 != -1860108940"), 1u);
    ASSERT_EQ(run("sendText(client, 1, 2, 'back')"), "");
    ASSERT_TRUE(pumpUntil("#msgs == 1"));
    // Reads "back" followed by the states, which are still just "2": the bad frame did not cost
    // the connection.
    EXPECT_EQ(eval("msgs[1].body .. statesText()"), "back2");
}

// Frames sent in the background are queued, not lost, and leave in the order they were sent.
TEST_F(LuaNetClientTest, BackgroundHoldsFramesUntilForeground) {
    connectClient();
    netSystem()->onEnterBackground();
    ASSERT_EQ(run("for i = 1, 3 do sendText(client, 1, i, 'held') end"), "");
    pumpFor(300);
    // Asked of the peer, because silence in the script alone could also mean that the replies were
    // held back.
    EXPECT_EQ(peer.frameCount(), 0u);
    netSystem()->onEnterForeground();
    ASSERT_TRUE(pumpUntil("#msgs == 3"));
    EXPECT_EQ(eval("msgs[1].sub .. msgs[2].sub .. msgs[3].sub"), "123");
}

TEST_F(LuaNetClientTest, The65thClientGetsANewReactor) {
    // A reactor takes 64 clients. Creating one needs neither handlers nor a connection to use up a
    // place.
    ASSERT_EQ(run("clients = {} for i = 1, 65 do clients[i] = NetClient.new(nil, nil) end"), "");
    // An assertion, since the next lines index both reactors.
    ASSERT_EQ(netSystem()->reactors().size(), 2u);
    EXPECT_EQ(netSystem()->reactors()[0]->clientCount(), 64u);
    EXPECT_EQ(netSystem()->reactors()[1]->clientCount(), 1u);
    // Collected clients leave their reactor.
    ASSERT_EQ(run("clients = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(netSystem()->reactors()[0]->clientCount(), 0u);
}

TEST_F(LuaNetClientTest, ModuleFunctionsAsScriptsUseThem) {
    // The checks that follow wrap several statements in a function called on the spot, because
    // eval takes a single expression.
    connectClient();
    // close reports 0 during the call; state() shows what was reported.
    EXPECT_EQ(eval("(function() client:close() return statesText() .. ' ' .. client:state() end)()"), "2,0 0");
    // update with nothing pending calls nothing, whatever its argument.
    EXPECT_EQ(run("client:update(42) client:update(function() error('called') end)"), "");

    // update(fn) takes the messages instead of the handler.
    connectClient();
    ASSERT_EQ(run("sendText(client, 1, 9, 'mine') taken = {}"), "");
    // This loop must not call frame(): the scheduler update would give the message to onMessage
    // before update(fn) could take it.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (eval("#taken") == "0" && std::chrono::steady_clock::now() < end) {
        // The body is read inside the function because it is valid for that call alone.
        ASSERT_EQ(run("client:update(function(m, s, e, b) taken[#taken + 1] = s .. NetStream.getReadData(b) end)"), "");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(eval("taken[1]"), "9mine");
    // A message taken by update(fn) must not reach the usual handler as well.
    EXPECT_EQ(eval("#msgs"), "0");

    // Options: Linger gives both values back; unknown names and closed sockets fail.
    EXPECT_EQ(eval("(function() client:setOption('Linger', true, 5) local on, s = client:getOption('Linger') "
                   "return tostring(on) .. s end)()"),
              "true5");
    EXPECT_EQ(eval("(function() client:setOption('NoDelay', true) return tostring(client:getOption('NoDelay')) end)()"),
              "true");
    EXPECT_NE(run("client:setOption('Nagle', true)").find("error option name:Nagle"), std::string::npos);
    // A new client has no socket yet, so setting an option fails. init creates one, and the same
    // call then works before any connect.
    ASSERT_EQ(run("fresh = NetClient.new(nil, nil)"), "");
    EXPECT_NE(run("fresh:setOption('KeepAlive', true)").find("error option[KeepAlive] desc["), std::string::npos);
    EXPECT_EQ(run("fresh:init('127.0.0.1', PORT) fresh:setOption('KeepAlive', true) assert(fresh:getOption('KeepAlive'))"), "");
    // Names ending in .invalid are reserved and never resolve, so this fails on every machine.
    EXPECT_NE(run("fresh:init('no.such.host.invalid', 80)").find("error["), std::string::npos);
    // A plain table passed as the client must be refused by type, not treated as one.
    EXPECT_NE(run("NetClient.state({})").find("is not a NetClient userdata"), std::string::npos);
}

// The handler keeps the body in a global and tries to delete it. The delete must fail and leave
// the body readable, since the stream belongs to the client and not to the script; pcall keeps the
// error from ending the handler.
TEST_F(LuaNetClientTest, BodiesLiveOnlyDuringTheirHandlerCall) {
    ASSERT_EQ(run(R"(
        kept = nil
        deleteResult = nil
        client = NetClient.new(function(main, sub, extra, body)
            kept = body
            local ok, e = pcall(NetStream.delete, body)
            deleteResult = tostring(ok) .. ' ' .. tostring(e)
            msgs[#msgs + 1] = NetStream.getReadData(body)  -- still whole after the refused delete
        end, onState)
        client:connect('127.0.0.1', PORT)
    )"),
              "");
    ASSERT_TRUE(pumpUntil("client:state() == 2"));
    ASSERT_EQ(run("sendText(client, 1, 1, 'kept body')"), "");
    // This handler stores the text itself, not a table, so msgs[1] below is a string.
    ASSERT_TRUE(pumpUntil("#msgs == 1")) << eval("statesText()");
    EXPECT_EQ(eval("msgs[1]"), "kept body");
    EXPECT_NE(eval("deleteResult").find("false"), std::string::npos);
    EXPECT_NE(eval("deleteResult").find("invalid NetStream"), std::string::npos) << eval("deleteResult");
    // The next frame: the body is gone, and every use of it is refused.
    frame();
    // The Lua value in kept still exists, but its stream does not. Each function that takes a
    // stream, send included, has to notice this and raise an error instead of touching freed
    // memory.
    for (const char* use : {"NetStream.getReadData(kept)", "NetStream.readValue(kept, 6)",
                            "NetStream.writeValue(kept, 6, 1)", "NetStream.getReadSize(kept)", "NetStream.reset(kept)",
                            "NetStream.delete(kept)", "client:send(1, 2, kept)"})
        EXPECT_NE(run(use).find("invalid NetStream"), std::string::npos) << use;
}

TEST_F(LuaNetClientTest, MissingMessageHandlerDropsMessagesWithALogLine) {
    // The state handler is set, so the test can still see the connection come up.
    ASSERT_EQ(run("client = NetClient.new(nil, onState) client:connect('127.0.0.1', PORT)"), "");
    ASSERT_TRUE(pumpUntil("client:state() == 2"));
    ASSERT_EQ(run("sendText(client, 1, 1, 'lost')"), "");
    pumpFor(300);
    // Logged once for the one message: the missing handler is noticed at delivery, not at
    // creation.
    EXPECT_EQ(countLogged("[LUA ERROR] function refid '0' does not reference a Lua function"), 1u);
}

TEST_F(LuaNetClientTest, CollectedConnectedClientShutsDownQuietly) {
    connectClient();
    // The client just connected sits in the last reactor. The pointer is used again after the
    // client has gone, so the reactor must outlive it.
    NetReactor* reactor = netSystem()->reactors().back();
    size_t before = reactor->clientCount();
    // The global is the last reference, so collecting runs the client's finalizer with the socket
    // still open.
    ASSERT_EQ(run("client = nil collectgarbage() collectgarbage()"), "");
    // Checked before more frames run: the client leaves its reactor during the collection itself.
    EXPECT_EQ(reactor->clientCount(), before - 1);
    pumpFor(50);
    // No 0 is added: a collected client closes its socket without calling the state handler.
    EXPECT_EQ(eval("statesText()"), "2");
    EXPECT_EQ(countLogged("close socket SocketID:"), 1u);
}

namespace {

// Starts the peer with a small receive window, so that data it has not read soon blocks the
// sender.
class LuaStalledPeerTest : public LuaNetClientTest {
protected:
    LuaStalledPeerTest() : LuaNetClientTest(FramePeer::smallReceiveWindow()) {}
};

}  // namespace

TEST_F(LuaStalledPeerTest, PartialWritesDeliverTheFrameWhole) {
    // init makes the socket, so the send buffer can be made small before connect uses it.
    ASSERT_EQ(run("client = NetClient.new(onMessage, onState) client:init('127.0.0.1', PORT) "
                  "client:setOption('SendBufferSize', 8192) client:connect('127.0.0.1', PORT)"),
              "");
    ASSERT_TRUE(pumpUntil("client:state() == 2"));
    // Big is 16 * 16384 = 262144 bytes, 32 times the send buffer asked for. Main 7 goes first to
    // stall the peer, so the large frame has to leave in many partial writes, each going on where
    // the last one stopped.
    ASSERT_EQ(run("big = string.rep('0123456789abcdef', 16384) sendText(client, 7, 5, '') sendText(client, 1, 3, big)"), "");
    ASSERT_TRUE(pumpUntil("#msgs == 2", 10000)) << eval("#msgs");
    // Compared inside Lua, so any lost, repeated or reordered part of the 262144 bytes shows.
    EXPECT_EQ(eval("msgs[2].body == big"), "true");
    EXPECT_EQ(peer.badCount(), 0u);
}
