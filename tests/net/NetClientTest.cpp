// The message client against the python frame peer, which checks every frame it gets
// (magic, length, code, checksum) and answers as each test asks.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/FrameChecksum.h"
#include "net/NetClient.h"
#include "net/NetReactor.h"
#include "net/NetSystem.h"
#include "tests/net/NetTestHelpers.h"
#include "tests/support/FramePeer.h"
#include "tests/support/LoopbackPort.h"

using nettest::HandlerCall;
using testsupport::FramePeer;

namespace {

// Drives real clients over loopback sockets and checks what reaches two recorded handlers, one for
// states and one for messages. A sent frame waits in the client's queue until the reactor thread
// writes it; the peer picks its reply by the frame's main code, and the reactor reads that reply
// and queues it for the game. The handlers run when the test pumps frames, so results have to be
// waited for with the pump helpers, while the log and the client's own counters can be read at
// once. A few tests stop the reactor or skip pumping to look at one side alone.
constexpr int kStateHandler = 1;
constexpr int kMessageHandler = 2;


class NetClientTest : public ::testing::Test {
protected:
    // The peer takes its options when it is built, before the test body runs, so a fixture with
    // another peer passes them up through this constructor.
    explicit NetClientTest(const FramePeer::Options& options = FramePeer::Options())
        : peer(options) {
        bridge.functions = {kStateHandler, kMessageHandler};
    }

    void TearDown() override {
        // Each client is closed, taken out of its reactor and then released, before the system
        // shuts down. A test that releases a client itself must also remove it from the list, or
        // it would be released twice here.
        for (NetClient* c : clients) {
            c->shutdown();
            c->destory();
            c->release();
        }
        clients.clear();
        system.shutdown();
    }

    NetClient* newClient() {
        auto* c = new NetClient(system.getReactor(), kMessageHandler, kStateHandler, nullptr);
        clients.push_back(c);
        return c;
    }

    std::vector<int64_t> states() {
        std::vector<int64_t> out;
        for (const HandlerCall& c : bridge.callsOf(kStateHandler)) out.push_back(c.integers.at(0));
        return out;
    }
    std::vector<HandlerCall> messages() { return bridge.callsOf(kMessageHandler); }

    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
        return nettest::pumpUntil(done, timeoutMs, &bridge);
    }
    // At least n messages end the wait, so a test for exactly n has to pump on and count again.
    bool waitMessages(size_t n, int timeoutMs = 5000) {
        return pumpUntil([&] { return messages().size() >= n; }, timeoutMs);
    }
    // Only the newest state counts, and the recorded list is not cleared. A wait for a state that
    // is already last succeeds at once; a reconnect is waited for correctly because the close
    // before it left 0 as the last state.
    bool waitLastState(int state, int timeoutMs = 5000) {
        return pumpUntil([&] { return !states().empty() && states().back() == state; }, timeoutMs);
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // without a connection.
    void connect(NetClient* c) {
        c->start("127.0.0.1", peer.port());
        ASSERT_TRUE(waitLastState(NetClient::kConnected)) << log.all();
    }

    // An empty body is sent as a stream with nothing in it, not as a null pointer. The stream is a
    // local and ends with this call, although the frame may be written much later.
    static void send(NetClient* c, uint8_t main, uint8_t sub, const std::string& body) {
        NetStream s(static_cast<uint32_t>(body.size()), NetStream::kLittleEndian);
        if (!body.empty()) s.writeData(body.data(), static_cast<uint32_t>(body.size()));
        c->send(MsgCode(main, sub), &s);
    }

    // Members are destroyed from the last to the first, so the system goes before the peer, the
    // log and the bridge it works with.
    nettest::RecordingBridge bridge;
    nettest::LogRecorder log;
    FramePeer peer;
    NetSystem system;
    std::vector<NetClient*> clients;
};

}  // namespace

TEST(FrameChecksumTest, SignExtendedFnvThenMixing) {
    // The reference computes the same from the documented steps.
    auto reference = [](const std::vector<uint8_t>& bytes) {
        uint32_t h = 2166136261u;
        for (uint8_t b : bytes) {
            // A byte of 0x80 or more enters the hash as a negative char would: 0x80 becomes
            // 0xFFFFFF80, so the upper 24 bits of the hash flip too.
            h ^= (b & 0x80) ? (0xFFFFFF00u | b) : b;
            h *= 16777619u;
        }
        auto add = [](uint32_t x, int n) { return x + (x << n); };
        // The shift is done on the signed value, so copies of the top bit move in from the left;
        // an unsigned shift would give other results once bit 31 is set.
        auto mix = [](uint32_t x, int n) { return x ^ static_cast<uint32_t>(static_cast<int32_t>(x) >> n); };
        h = add(h, kHashMixShift1);
        h = mix(h, kHashMixShift2);
        h = add(h, kHashMixShift3);
        h = mix(h, kHashMixShift4);
        return add(h, kHashMixShift5);
    };
    std::vector<std::vector<uint8_t>> cases = {{}, {0x00}, {0x7F}, {0x80}, {0xFF, 0x01, 0x80}, {'a', 'b', 'c'}};
    for (const auto& bytes : cases)
        EXPECT_EQ(cacleHashCode(bytes.data(), static_cast<uint32_t>(bytes.size())), reference(bytes));
    // Plain FNV-1a would give the same for 0x7F-only data but not for 0x80.
    uint8_t high = 0x80, low = 0x00;
    EXPECT_NE(cacleHashCode(&high, 1), cacleHashCode(&low, 1));
}

TEST(NetClientFrameTest, SendBuildsTheClientHeader) {
    NetSystem system;
    nettest::RecordingBridge bridge;
    auto* client = new NetClient(system.getReactor(), 0, 0, nullptr);
    system.onEnterBackground();  // keep the frame in the queue
    NetStream body(4, NetStream::kLittleEndian);
    body.writeData("\x01\x02\x03", 3);
    client->send(MsgCode(7, 9), &body);
    EXPECT_EQ(body.stream()->readable(), 3u);  // the source is not consumed
    client->send(MsgCode(1, 2), nullptr);       // empty body
    EXPECT_EQ(client->queuedFrames(), 2u);
    client->destory();
    client->release();
    system.shutdown();
}

TEST_F(NetClientTest, ConnectReportsConnectedOnce) {
    NetClient* c = newClient();
    connect(c);
    nettest::pumpFor(100, &bridge);
    EXPECT_EQ(states(), std::vector<int64_t>{NetClient::kConnected});
    EXPECT_TRUE(log.contains("success connect to server"));
}

TEST_F(NetClientTest, EchoKeepsCodesExtraAndEveryValueType) {
    NetClient* c = newClient();
    connect(c);

    NetStream body(16, NetStream::kLittleEndian);
    body.write(true);
    body.write(static_cast<int8_t>(-5));
    body.write(static_cast<int16_t>(-300));
    body.write(static_cast<uint16_t>(65535));
    body.write(static_cast<int32_t>(-70000));
    body.write(static_cast<uint32_t>(4000000000u));
    body.write(1.5f);
    body.write(static_cast<int64_t>(-1234567890123ll));
    body.write(2.25);
    body.write(std::string("h\xC3\xA9llo"));
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));  // sign-extended bytes
    body.writeData(high.data(), static_cast<uint32_t>(high.size()));
    const MemoryDataStream& sent = *body.stream();
    std::string sentBytes(reinterpret_cast<const char*>(sent.readCursor()), sent.readable());

    c->send(MsgCode(FramePeer::kEcho, 42), &body);
    send(c, FramePeer::kEcho, 43, "");  // an empty body: a server length of 4
    ASSERT_TRUE(waitMessages(2)) << log.all();

    HandlerCall m = messages()[0];
    // A message call carries main code, sub code and body length as integers, and the body as a
    // stream.
    ASSERT_EQ(m.integers.size(), 3u);
    EXPECT_EQ(m.integers[0], FramePeer::kEcho);
    EXPECT_EQ(m.integers[1], 42);
    EXPECT_EQ(m.integers[2], static_cast<int64_t>(sentBytes.size()));
    EXPECT_EQ(m.streams.at(0), sentBytes);

    // The echoed bytes decode to the same values.
    MemoryDataStreamPtr copy(new MemoryDataStream(static_cast<uint32_t>(m.streams[0].size())));
    copy->write(m.streams[0].data(), static_cast<uint32_t>(m.streams[0].size()));
    NetStream in(copy, NetStream::kLittleEndian);
    bool b = false;
    int8_t i8 = 0;
    int16_t i16 = 0;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    float f = 0;
    int64_t i64 = 0;
    double d = 0;
    std::string s;
    // The reads have to repeat the order and the types of the writes. The 128 raw bytes behind the
    // string are left unread; the comparison of the whole body has covered them.
    in.read(b), in.read(i8), in.read(i16), in.read(u16), in.read(i32), in.read(u32);
    in.read(f), in.read(i64), in.read(d), in.read(s);
    EXPECT_TRUE(b);
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(i32, -70000);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(i64, -1234567890123ll);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(s, "h\xC3\xA9llo");

    HandlerCall empty = messages()[1];
    EXPECT_EQ(empty.integers[1], 43);
    EXPECT_EQ(empty.integers[2], 0);
    EXPECT_EQ(empty.streams.at(0), "");
    EXPECT_EQ(peer.badCount(), 0u) << log.all();
}

TEST_F(NetClientTest, ReplySplitAcrossReadsArrivesOnce) {
    NetClient* c = newClient();
    connect(c);
    std::string body(3000, 'x');
    // Since 7 is odd, i * 7 runs through all 256 byte values before it repeats, so neighbouring
    // bytes differ and a misplaced one shows.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
    send(c, FramePeer::kSplit, 5, body);  // header as 5 + 7 bytes, body in three reads
    // Half-way through nothing is delivered.
    nettest::pumpFor(80, &bridge);
    EXPECT_TRUE(messages().empty());
    ASSERT_TRUE(waitMessages(1)) << log.all();
    nettest::pumpFor(100, &bridge);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].streams[0], body);
}

// Both frames of one write are cut from one read. The reactor queues them one by one, so
// a game frame may take the first before the second is queued: their order is what holds.
TEST_F(NetClientTest, TwoFramesInOneWriteArriveInOrder) {
    NetClient* c = newClient();
    connect(c);
    send(c, FramePeer::kTwice, 10, "pair");
    ASSERT_TRUE(waitMessages(2)) << log.all();
    std::vector<HandlerCall> m = messages();
    EXPECT_EQ(m[0].integers[1], 10);
    // The peer adds one to the sub code of its second copy, which makes the order visible.
    EXPECT_EQ(m[1].integers[1], 11);
    EXPECT_LE(m[0].frame, m[1].frame);
    EXPECT_EQ(m[1].streams[0], "pair");
}

TEST_F(NetClientTest, PeerClosingGivesStateZero) {
    NetClient* c = newClient();
    connect(c);
    send(c, FramePeer::kClose, 0, "");
    ASSERT_TRUE(waitLastState(NetClient::kClosed)) << log.all();
    EXPECT_EQ(states(), (std::vector<int64_t>{2, 0}));
    EXPECT_TRUE(log.contains("NetClient::onReadable:read zero bytes"));
}

TEST_F(NetClientTest, RefusedPortEndsInZeroAndNeverShowsConnected) {
    NetClient* c = newClient();
    c->start("127.0.0.1", testsupport::freeLoopbackPort());
    ASSERT_TRUE(waitLastState(NetClient::kClosed)) << log.all();
    nettest::pumpFor(100, &bridge);
    EXPECT_EQ(states(), std::vector<int64_t>{0});
    EXPECT_FALSE(log.contains("success connect to server"));
}

TEST_F(NetClientTest, WritableAfterARefusedConnectIsNoConnection) {
    // The reactor is stopped: this test drives the client's socket callbacks itself, and
    // only the write-ready one, as select reports a failed non-blocking connect. The first
    // client starts the reactor's thread, so it is stopped after the client exists.
    NetClient* c = newClient();
    system.onEnterBackground();
    c->start("127.0.0.1", testsupport::freeLoopbackPort());
    int fd = -1;
    {
        Poco::FastMutex::ScopedLock lock(c->reactor()->mutex());
        c->connectNB();
        fd = c->socket().impl()->sockfd();
    }
    // A socket is reported as writable once its connect has ended, whether it succeeded or failed.
    // POLLOUT therefore only says that the result can be fetched, and onWritable has to look at
    // the socket's error to tell refused from connected.
    pollfd ready{fd, POLLOUT, 0};
    ASSERT_EQ(poll(&ready, 1, 5000), 1);
    {
        Poco::FastMutex::ScopedLock lock(c->reactor()->mutex());
        c->onWritable();
    }
    // The client changes state inside the callback, but the handler hears of it in the next frame.
    EXPECT_EQ(c->state(), NetClient::kClosed);
    EXPECT_TRUE(log.contains("NetClient::onWritable:connect failed [" + std::to_string(ECONNREFUSED) + "]")) << log.all();
    EXPECT_FALSE(log.contains("success connect to server"));
    nettest::runFrame(&bridge);
    EXPECT_EQ(states(), std::vector<int64_t>{0});
}

TEST_F(NetClientTest, ConnectThatNeverCompletesTimesOut) {
    // A listener whose backlog is full and that never accepts: the handshake of one more
    // connect is never answered.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0 from the value initialisation, so the kernel picks a free port, which
    // getsockname reads back into the same address.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    // The fillers take up the listener's queue. They are non-blocking and their results are
    // ignored, because those that find the queue full stay unanswered and a blocking connect would
    // hang the test.
    for (int i = 0; i < 4; ++i) {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }
    NetClient* c = newClient();
    c->start("127.0.0.1", ntohs(address.sin_port));
    // The time-out is 5 s on the client's monotonic clock; the wait allows for a slow machine.
    ASSERT_TRUE(waitLastState(NetClient::kClosed, 30000)) << log.all();
    EXPECT_TRUE(log.contains("NetClient::onTimeout:connect timeout(5.000000s)")) << log.all();
    EXPECT_FALSE(log.contains("success connect to server"));
    EXPECT_EQ(states(), std::vector<int64_t>{0});
    for (int filler : fillers) ::close(filler);
    ::close(listener);
}

TEST_F(NetClientTest, UnresolvableHostReportsZeroAtTheNextFrame) {
    NetClient* c = newClient();
    c->start("no.such.host.invalid", 80);
    EXPECT_TRUE(log.contains("SocketAddress error : [no.such.host.invalid][80]"));
    nettest::runFrame(&bridge);
    EXPECT_EQ(states(), std::vector<int64_t>{0});
}

TEST_F(NetClientTest, BadMagicDropsTheBufferAndTheClientLives) {
    NetClient* c = newClient();
    connect(c);
    send(c, FramePeer::kBadMagic, 1, "lost");  // a bad frame and a good one in one write
    ASSERT_TRUE(pumpUntil([&] { return log.contains("magicCode is error"); })) << log.all();
    nettest::pumpFor(100, &bridge);
    EXPECT_TRUE(messages().empty());
    send(c, FramePeer::kEcho, 2, "alive");
    ASSERT_TRUE(waitMessages(1)) << log.all();
    EXPECT_EQ(messages()[0].streams[0], "alive");
    EXPECT_EQ(states(), std::vector<int64_t>{2});
}

TEST_F(NetClientTest, ServerLengthsOutOfBoundsAreDroppedLikeABadMagic) {
    NetClient* c = newClient();
    connect(c);
    // The server's length counts four bytes more than the body, so 4 is the smallest valid one and
    // 3 is refused. The upper limit is 16 * 1024 * 1024 = 16777216: one more is refused, and so is
    // a length four above it.
    struct Case {
        uint32_t length;
        const char* logged;
    } cases[] = {{0, "zeor packageLen"}, {3, "packageLen is error : 3"},
                 {NetClient::kMaxFrameLength + 1, "packageLen is error : 16777217"},
                 {16u * 1024 * 1024 + 4, "packageLen is error : 16777220"}};
    for (const Case& k : cases) {
        // The wanted length travels to the peer as the four bytes of the body. Counting the log
        // lines before sending makes the wait look for a new line, not one logged earlier.
        std::string body(reinterpret_cast<const char*>(&k.length), 4);
        size_t before = log.count(k.logged);
        send(c, FramePeer::kBadLength, 0, body);
        ASSERT_TRUE(pumpUntil([&] { return log.count(k.logged) > before; })) << k.length << log.all();
    }
    send(c, FramePeer::kEcho, 3, "still here");
    ASSERT_TRUE(waitMessages(1)) << log.all();
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].streams[0], "still here");
}

TEST_F(NetClientTest, CloseMidFrameDeliversNothingAndReconnects) {
    NetClient* c = newClient();
    connect(c);
    send(c, FramePeer::kCut, 0, std::string(1000, 'c'));
    ASSERT_TRUE(waitLastState(NetClient::kClosed)) << log.all();
    EXPECT_TRUE(messages().empty());
    // A new connection starts with a fresh header.
    connect(c);
    send(c, FramePeer::kEcho, 4, "again");
    ASSERT_TRUE(waitMessages(1)) << log.all();
    EXPECT_EQ(messages()[0].streams[0], "again");
}

TEST_F(NetClientTest, SendWhileClosedGoesOutAfterConnect) {
    NetClient* c = newClient();
    // The frame is queued without a connection and needs no second send: connecting alone has to
    // set it going.
    send(c, FramePeer::kEcho, 6, "early");
    nettest::pumpFor(50, &bridge);
    EXPECT_EQ(peer.frameCount(), 0u);
    connect(c);
    ASSERT_TRUE(waitMessages(1)) << log.all();
    EXPECT_EQ(messages()[0].streams[0], "early");
}

TEST_F(NetClientTest, ShutdownFromTheGLThreadClosesAtOnce) {
    NetClient* c = newClient();
    connect(c);
    c->shutdown();
    // updateState reports the pending state to the handler directly, so the check needs no
    // pumping.
    c->updateState();
    EXPECT_EQ(states(), (std::vector<int64_t>{2, 0}));
    EXPECT_EQ(c->state(), NetClient::kClosed);
    // Reconnecting after a GL-side close works with a fresh socket.
    connect(c);
    send(c, FramePeer::kEcho, 8, "fresh");
    ASSERT_TRUE(waitMessages(1)) << log.all();
}

TEST_F(NetClientTest, SocketOpenedBeforeConnectIsUsedAndKeepsItsOptions) {
    NetClient* c = newClient();
    c->openSocket("127.0.0.1", peer.port());
    c->withSocket([](Poco::Net::StreamSocket& s) { s.setNoDelay(true); });
    connect(c);
    bool noDelay = false;
    // Reading the option back after the connect shows that the opened socket was used; a new one
    // would have the default, with the delay on.
    c->withSocket([&](Poco::Net::StreamSocket& s) { noDelay = s.getNoDelay(); });
    EXPECT_TRUE(noDelay);
    send(c, FramePeer::kEcho, 9, "opened");
    ASSERT_TRUE(waitMessages(1)) << log.all();
    // The reactor still finds the client under its new socket: it leaves cleanly.
    NetReactor* reactor = c->reactor();
    size_t before = reactor->clientCount();
    c->shutdown();
    c->destory();
    EXPECT_EQ(reactor->clientCount(), before - 1);
    // The list is emptied first because TearDown would otherwise use the released client.
    clients.clear();
    c->release();
}

TEST_F(NetClientTest, BackgroundHoldsFramesUntilForeground) {
    NetClient* c = newClient();
    connect(c);
    system.onEnterBackground();
    // The sub codes 20 to 22 number the frames, so the later check sees that the queue kept their
    // order while sending was stopped.
    for (int i = 0; i < 3; ++i) send(c, FramePeer::kEcho, static_cast<uint8_t>(20 + i), "queued");
    nettest::pumpFor(300, &bridge);
    EXPECT_EQ(peer.frameCount(), 0u);
    EXPECT_EQ(c->queuedFrames(), 3u);
    system.onEnterForeground();
    ASSERT_TRUE(waitMessages(3)) << log.all();
    std::vector<HandlerCall> m = messages();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m[i].integers[1], 20 + i);
    EXPECT_EQ(states(), std::vector<int64_t>{2});
}

TEST_F(NetClientTest, FloodWhileTheGameDoesNotPumpClosesAtTheBound) {
    NetClient* c = newClient();
    connect(c);
    // 2 million 12-byte frames: 24 MB on the wire, far more than the bound once each
    // message's own cost is counted.
    send(c, FramePeer::kFlood, 20, "");
    // The reactor logs why before it closes: the closed state is what to wait for (the
    // log line alone may be seen while the close is still to come).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The wait sleeps and does not pump, since a pumped frame would take messages out and keep the
    // total below the bound.
    while (c->state() != NetClient::kClosed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(c->state(), NetClient::kClosed) << c->pendingBytes();
    EXPECT_TRUE(log.contains("received messages waiting for the game pass 67108864 bytes")) << log.all();
    size_t pending = c->pendingBytes();
    EXPECT_LE(pending, NetClient::kMaxPendingBytes);
    // A message that would take the total past the bound is refused, not added. Each message costs
    // kMessageOverhead plus its body, and a 12-byte frame is header alone, so the total ends at
    // most one overhead below the bound.
    EXPECT_GT(pending, NetClient::kMaxPendingBytes - NetClient::kMessageOverhead - 1);
    // Nothing more arrives on the closed connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(c->pendingBytes(), pending);
    c->updateState();
    EXPECT_EQ(states(), (std::vector<int64_t>{2, 0}));
}

class StalledPeerTest : public NetClientTest {
protected:
    StalledPeerTest() : NetClientTest(FramePeer::smallReceiveWindow()) {}
};

TEST_F(StalledPeerTest, PartialWritesStillDeliverTheFrameWhole) {
    NetClient* c = newClient();
    c->openSocket("127.0.0.1", peer.port());
    // With 8192 bytes asked for the send buffer and a small receive window at the peer, the kernel
    // can't take 512 KiB at once, so the client has to keep its place in the frame and go on
    // later.
    c->withSocket([](Poco::Net::StreamSocket& s) { s.setSendBufferSize(8192); });
    connect(c);
    std::string big(512 * 1024, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 131) >> 3);
    send(c, FramePeer::kStall, 6, "");  // the peer stops reading for 600 ms
    send(c, FramePeer::kEcho, 1, big);
    // While the peer stalls the big frame is only partly written.
    nettest::pumpFor(300, &bridge);
    EXPECT_GE(c->queuedFrames(), 1u);
    // The stall frame gets an answer as well, so the echo is the second message.
    ASSERT_TRUE(waitMessages(2, 10000)) << log.all();
    EXPECT_EQ(messages()[1].streams[0], big);
    EXPECT_EQ(peer.badCount(), 0u);
}

TEST(NetSystemTest, The65thClientGetsANewReactor) {
    NetSystem system;
    nettest::RecordingBridge bridge;
    std::vector<NetClient*> clients;
    // getReactor is asked again for each client; 64 clients fill a reactor, so index 63 is the
    // last in the first one and index 64 opens the second.
    for (int i = 0; i < 65; ++i) clients.push_back(new NetClient(system.getReactor(), 0, 0, nullptr));
    ASSERT_EQ(system.reactors().size(), 2u);
    EXPECT_EQ(clients[63]->reactor(), system.reactors()[0]);
    EXPECT_EQ(clients[64]->reactor(), system.reactors()[1]);
    EXPECT_TRUE(system.reactors()[1]->running());

    // Freed room in the first reactor is not used again.
    for (int i = 0; i < 10; ++i) {
        clients[i]->destory();
        clients[i]->release();
    }
    // 64 - 10 = 54. The next client still goes to the newest reactor, although the first has room
    // again.
    EXPECT_EQ(system.reactors()[0]->clientCount(), 54u);
    auto* late = new NetClient(system.getReactor(), 0, 0, nullptr);
    EXPECT_EQ(late->reactor(), system.reactors()[1]);
    clients.push_back(late);

    system.onEnterBackground();
    EXPECT_FALSE(system.reactors()[0]->running());
    EXPECT_FALSE(system.reactors()[1]->running());
    system.onEnterForeground();
    EXPECT_TRUE(system.reactors()[0]->running());

    // The first ten were released above but their pointers are still in the list, so this starts
    // behind them.
    for (size_t i = 10; i < clients.size(); ++i) {
        clients[i]->destory();
        clients[i]->release();
    }
    system.shutdown();
}
