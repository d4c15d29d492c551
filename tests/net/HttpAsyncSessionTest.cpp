// The downloader's HTTP session and session pool on their own reactor thread, against the
// python fault peer's raw writes and nginx.

#include <Poco/Base64Decoder.h>
#include <Poco/ErrorHandler.h>
#include <Poco/Net/HTTPRequest.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "net/HttpAsyncSession.h"
#include "net/HttpSessionPool.h"
#include "net/LowSpeedCheck.h"
#include "net/RateLimiter.h"
#include "tests/net/FileDownloaderTestHelpers.h"
#include "tests/net/NetTestHelpers.h"
#include "tests/support/HttpFaultPeer.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/NginxServer.h"

using filetest::RecordingCallBack;
using filetest::waitUntil;
using testsupport::HttpFaultPeer;

namespace {

// Installs itself as Poco's process-wide error handler for as long as it lives and counts the
// exceptions handed to it. A test can then tell an error the session dealt with from one that
// escaped to the reactor loop.
class CountingErrorHandler : public Poco::ErrorHandler {
public:
    // set() returns the handler it replaces; the destructor puts that one back, so two of these
    // must end in the reverse order of their creation.
    CountingErrorHandler() { m_previous = Poco::ErrorHandler::set(this); }
    ~CountingErrorHandler() override { Poco::ErrorHandler::set(m_previous); }
    void exception(const Poco::Exception&) override { ++count; }
    void exception(const std::exception&) override { ++count; }
    void exception() override { ++count; }
    // Atomic because the reactor thread reports exceptions while the test thread reads the number.
    std::atomic<int> count{0};

private:
    Poco::ErrorHandler* m_previous;
};

// Sessions are created, used and destroyed inside reactor.call, so their state is touched on the
// reactor thread while the test thread waits and looks at the recorded results. Members end in
// reverse order of declaration: the reactor thread goes before the callbacks, the limiter and the
// error handler it may still use.
class SessionTest : public ::testing::Test {
protected:
    // Runs while the members still exist and the reactor still turns. Without it the vector would
    // destroy the sessions on the test thread, with the reactor running beside it.
    ~SessionTest() override {
        thread.reactor.call([&] { sessions.clear(); });
    }
    // The fixture keeps ownership; the pointer is good until the fixture ends. The local s is
    // filled by reference inside the call, so this relies on call() returning after the lambda has
    // run.
    HttpAsyncSession* session(uint16_t port) {
        HttpAsyncSession* s = nullptr;
        thread.reactor.call([&] {
            sessions.emplace_back(new HttpAsyncSession("127.0.0.1", port, &thread.reactor));
            s = sessions.back().get();
        });
        return s;
    }
    // Starts the exchange and returns without waiting for the response; follow it with waitBody or
    // waitClose. The request is a local of the lambda, while the callback must outlive the
    // connection.
    void get(HttpAsyncSession* s, const std::string& path, RecordingCallBack* callback) {
        thread.reactor.call([&] {
            Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, path, Poco::Net::HTTPMessage::HTTP_1_1);
            s->sendRequest(request, callback);
        });
    }
    // Waits for at least this many bytes, so surplus bytes end the wait too. Tests compare the
    // exact body afterwards to catch them.
    bool waitBody(RecordingCallBack& callback, size_t size) {
        return waitUntil([&] { return callback.read(&RecordingCallBack::body).size() >= size; }, 10000);
    }
    // Accepts any number of closes above zero; a test that needs exactly one checks the number
    // itself.
    bool waitClose(RecordingCallBack& callback) {
        return waitUntil([&] { return callback.read(&RecordingCallBack::closes) > 0; }, 10000);
    }

    // Kept to the end: a connection may still close after a test's last look.
    RecordingCallBack& newCallback() {
        // The vector holds pointers, so its growth moves those and not the callbacks: references
        // given out earlier and addresses held by sessions stay valid.
        callbacks.emplace_back(new RecordingCallBack);
        return *callbacks.back();
    }

    nettest::LogRecorder log;
    CountingErrorHandler errors;
    // Not passed to session(): the rate limit test sets the limit and reads the received bytes
    // here directly.
    RateLimiter limiter;
    std::vector<std::unique_ptr<RecordingCallBack>> callbacks;
    filetest::ReactorThread thread;
    std::vector<std::unique_ptr<HttpAsyncSession>> sessions;
};

class FaultSessionTest : public SessionTest {
protected:
    // Belongs to the derived class, so it ends before the base destructor clears the sessions.
    // Connections may therefore see their peer go away while session and callback are still alive.
    HttpFaultPeer peer;
};

}  // namespace

// With header and body in one read, the parser has to find the blank line and pass on the rest of
// its buffer. Bytes dropped there would leave the body short of 300 and the wait would fail.
TEST_F(FaultSessionTest, TheBodyBytesAfterTheBlankLineOfTheSameReadGoToOnBody) {
    RecordingCallBack& callback = newCallback();
    get(session(peer.port()), HttpFaultPeer::rawPath("oneshot", 300), &callback);
    ASSERT_TRUE(waitBody(callback, 300)) << log.all();
    EXPECT_EQ(callback.read(&RecordingCallBack::statuses), (std::vector<int>{200}));
    EXPECT_EQ(callback.read(&RecordingCallBack::body), HttpFaultPeer::pattern(300));
    // Header and body came in one write: one read handed all of the body over at once.
    EXPECT_EQ(callback.read(&RecordingCallBack::chunks), (std::vector<unsigned>{300}));
}

// The list of statuses must hold exactly one 200: a parser that reported on each partial read
// would add more entries or fail on an incomplete header.
TEST_F(FaultSessionTest, AHeaderSplitOverManyReadsIsParsedOnceWhole) {
    RecordingCallBack& callback = newCallback();
    get(session(peer.port()), HttpFaultPeer::rawPath("splithead", 50), &callback);
    ASSERT_TRUE(waitBody(callback, 50)) << log.all();
    EXPECT_EQ(callback.read(&RecordingCallBack::statuses), (std::vector<int>{200}));
    // at(0) throws if no header was recorded. The line end in the searched text keeps 50 from
    // matching the start of a longer number such as 500.
    EXPECT_NE(callback.read(&RecordingCallBack::headers).at(0).find("Content-Length: 50\r\n"), std::string::npos);
    EXPECT_EQ(callback.read(&RecordingCallBack::body), HttpFaultPeer::pattern(50));
}

// For both kinds of bad header the callback hears of no status and of exactly one close, and the
// reason is logged. The same session object then serves a good request, which proves that no
// half-read header is left in its buffer.
TEST_F(FaultSessionTest, BadHeadersCloseTheConnectionThroughTheCloseCallback) {
    struct Case {
        const char* mode;
        // The first text says the header was still incomplete when the internal buffer was used
        // up, the second that the response header could not be parsed. The log is shared by both
        // rounds, so the texts must differ or the second check could pass on the first round's
        // line.
        const char* logged;
    } cases[] = {
        {"bighead", "头数据尚未接收完毕，但内部缓冲区已用完"},  // over the 4096-byte buffer
        {"badstatus", "响应头无法解析"},                          // "HTTP/1.1 abc Broken"
    };
    for (const Case& c : cases) {
        RecordingCallBack& callback = newCallback();
        HttpAsyncSession* s = session(peer.port());
        get(s, HttpFaultPeer::rawPath(c.mode, 10), &callback);
        ASSERT_TRUE(waitClose(callback)) << c.mode << "\n" << log.all();
        EXPECT_TRUE(callback.read(&RecordingCallBack::statuses).empty()) << c.mode;
        EXPECT_EQ(callback.read(&RecordingCallBack::closes), 1) << c.mode;
        EXPECT_TRUE(log.contains(c.logged)) << c.mode;
        bool clean = false;
        // Session state is read on the reactor thread. The callback must be dropped too, since the
        // next request brings its own.
        thread.reactor.call([&] { clean = !s->connected() && !s->isRequestSent() && !s->getCallback(); });
        EXPECT_TRUE(clean) << c.mode;
        // The session works again for the next request.
        RecordingCallBack& next = newCallback();
        get(s, HttpFaultPeer::rawPath("oneshot", 20), &next);
        ASSERT_TRUE(waitBody(next, 20)) << c.mode;
        EXPECT_EQ(next.read(&RecordingCallBack::body), HttpFaultPeer::pattern(20));
    }
    EXPECT_EQ(errors.count.load(), 0);  // nothing escaped to the reactor
}

// The bytes that came before the stall are still delivered; the time-out then ends the exchange as
// a close.
TEST_F(FaultSessionTest, AStalledBodyTimesOutAndClosesTheConnection) {
    RecordingCallBack& callback = newCallback();
    HttpAsyncSession* s = session(peer.port());
    // Set before the request so that it covers this exchange. The second value is the read
    // time-out, as the logged 0.200000 seconds shows.
    thread.reactor.call([&] { s->setTimeouts(1.0f, 0.2f, 1.0f); });
    get(s, "/stall", &callback);  // 10 of 100 bytes, then nothing for seconds
    ASSERT_TRUE(waitClose(callback)) << log.all();
    // Exact, because the connection is closed by now and nothing can be added.
    EXPECT_EQ(callback.read(&RecordingCallBack::body).size(), 10u);
    EXPECT_TRUE(log.contains("读取数据超时，读取超时时间为（0.200000秒）,重新连接"));
    bool closed = false;
    thread.reactor.call([&] { closed = !s->connected(); });
    EXPECT_TRUE(closed);
}

// With a limit of 5, the first five calls log attempts 0 to 4 and leave the callback alone. The
// sixth logs no attempt 5 and reports the close instead.
TEST_F(SessionTest, ASendFailureReconnectsUntilTheLimitThenTellsTheCallback) {
    uint16_t refused = testsupport::freeLoopbackPort();
    HttpAsyncSession* s = session(refused);
    RecordingCallBack& callback = newCallback();
    // Starts at -1 so that a value never filled in cannot pass for the expected 0.
    int closesAfterFive = -1;
    thread.reactor.call([&] {
        s->setMaxReconnects(5);
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/", Poco::Net::HTTPMessage::HTTP_1_1);
        s->sendRequest(request, &callback);
        // All six calls run in one reactor job. The reactor cannot handle the refused connection
        // between them, which would use up attempts of its own and upset the numbers.
        for (int i = 0; i < 5; ++i) s->tryReconnetNB();
        closesAfterFive = callback.read(&RecordingCallBack::closes);
        s->tryReconnetNB();
    });
    EXPECT_EQ(closesAfterFive, 0);
    // One close for the whole series, not one per failed attempt.
    EXPECT_EQ(callback.read(&RecordingCallBack::closes), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(log.count("HttpAsyncSession::tryReconnetNB:尝试第（" + std::to_string(i) + "）次重连"), 1u) << i;
    EXPECT_EQ(log.count("HttpAsyncSession::tryReconnetNB:尝试第（5）次重连"), 0u);
}

// No request is sent here; the strings are built from the settings alone. The prefix names the
// server h:80, not the proxy p:8080, because a proxy learns the target from the full address in
// the request line.
TEST_F(SessionTest, ProxyRequestsNameTheServerAndCredentialsHaveNoLineBreaks) {
    HttpAsyncSession* s = session(80);
    std::string prefix;
    std::string credentials;
    thread.reactor.call([&] {
        s->setHost("h");
        s->setProxy("p", 8080);
        prefix = s->proxyRequestPrefix();
        s->setProxyCredentials("user", "");
        Poco::Net::HTTPRequest request;
        s->proxyAuthenticate(request);
        credentials = request.get("Proxy-Authorization");
    });
    EXPECT_EQ(prefix, "http://h:80");
    // An empty password still leaves the colon: "user:" is five bytes, so the Base64 text has
    // eight characters with one "=" at the end.
    EXPECT_EQ(credentials, "Basic dXNlcjo=");

    struct Case {
        // An empty value means that no fixed text is expected and the round trip below is the
        // check.
        std::string user, password, value;
    } cases[] = {
        {"user", "pw", "Basic dXNlcjpwdw=="},
        {"user", "", "Basic dXNlcjo="},
        {std::string(40, 'u'), std::string(60, 'p'), ""},  // past the encoder's default line length
    };
    // The long pair is 40 + 1 + 60 = 101 bytes, which encode to 136 characters, enough for an
    // encoder with line breaks to insert one.
    for (const Case& c : cases) {
        std::string value = HttpAsyncSession::basicCredentials(c.user, c.password);
        if (!c.value.empty()) EXPECT_EQ(value, c.value);
        // A line break inside the value would end the header line early and spoil the request.
        EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos) << value;
        ASSERT_EQ(value.compare(0, 6, "Basic "), 0);
        std::istringstream in(value.substr(6));
        Poco::Base64Decoder decoder(in);
        // Stream buffer iterators copy every byte, blanks included. The extra parentheses keep the
        // line from being read as a function declaration.
        std::string decoded((std::istreambuf_iterator<char>(decoder)), std::istreambuf_iterator<char>());
        EXPECT_EQ(decoded, c.user + ":" + c.password);
    }
}

TEST_F(SessionTest, AConnectedSessionRefusesANewProxy) {
    testsupport::NginxServer nginx;
    HttpAsyncSession* s = session(nginx.port());
    // Without keep-alive the session might already be closed when the setters are tried, and then
    // there would be no live connection to protect.
    thread.reactor.call([&] { s->setKeepAlive(true); });  // the connection outlives the response
    RecordingCallBack& callback = newCallback();
    nginx.addPatternFile("a", 10);
    get(s, "/a", &callback);
    ASSERT_TRUE(waitBody(callback, 10));
    thread.reactor.call([&] {
        // All three setters must refuse, since changing only the host or only the port would also
        // make the open connection disagree with the settings.
        EXPECT_THROW(s->setProxy("p", 1), Poco::IllegalStateException);
        EXPECT_THROW(s->setProxyHost("p"), Poco::IllegalStateException);
        EXPECT_THROW(s->setProxyPort(1), Poco::IllegalStateException);
    });
}

// Three fetches use one session object but two connections: the second reuses the first
// connection, the third comes after the idle time has run out and opens a new one.
TEST_F(SessionTest, PooledSessionsKeepTheirConnectionUntilTheKeepAliveTimeOut) {
    testsupport::NginxServer nginx;
    nginx.addPatternFile("k", 100);
    // Held by pointer so that the pool, and the sessions in it, can be destroyed on the reactor
    // thread in the last line.
    std::unique_ptr<HttpSessionPool> owner(new HttpSessionPool);
    HttpSessionPool& pool = *owner;
    pool.setReactor(&thread.reactor);
    // The session comes back through a reference because ASSERT_TRUE needs a function that returns
    // nothing. It goes back to the pool after the whole body has arrived, never in the middle of a
    // response.
    auto fetch = [&](HttpAsyncSession*& s) {
        RecordingCallBack& callback = newCallback();
        thread.reactor.call([&] {
            s = pool.getSession("127.0.0.1", nginx.port());
            Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/k", Poco::Net::HTTPMessage::HTTP_1_1);
            s->sendRequest(request, &callback);
        });
        ASSERT_TRUE(waitBody(callback, 100));
        thread.reactor.call([&] { pool.recoverySession(s); });
    };
    HttpAsyncSession *first = nullptr, *second = nullptr, *third = nullptr;
    fetch(first);
    fetch(second);
    EXPECT_EQ(first, second);
    // 50000 microseconds are 50 ms, so the 80 ms sleep is past the limit. The session lies idle in
    // the pool meanwhile and the pointer is still good.
    thread.reactor.call([&] { second->setKeepAliveTimeout(Poco::Timespan(50000)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    fetch(third);
    EXPECT_EQ(third, first);
    // The first fetch found nothing to reuse, the other two did; running out of idle time costs
    // the connection, not the pooled session.
    EXPECT_EQ(pool.getMissCount(), 1u);
    EXPECT_EQ(pool.getHitCount(), 2u);
    EXPECT_EQ(pool.getIdleCount(), 1);
    // The server may write its log later than the client sees the body. The assertion also guards
    // the indexes 0 to 2 below.
    ASSERT_TRUE(nginx.waitForAccessLog(3, 5000));
    std::vector<testsupport::NginxServer::AccessEntry> entries = nginx.accessLog();
    EXPECT_EQ(entries[0].connection, entries[1].connection);  // kept alive
    // The request number counts within one connection, so it is 2 on the reused one and 1 again on
    // the new one.
    EXPECT_EQ(entries[1].requestNumber, 2);
    EXPECT_NE(entries[2].connection, entries[1].connection);  // idle too long: reopened
    EXPECT_EQ(entries[2].requestNumber, 1);
    EXPECT_EQ(entries[0].request, "GET /k HTTP/1.1");
    thread.reactor.call([&] { owner.reset(); });
}

// The pool's limit counts all hosts together: ten different keys fill it, and an eleventh host
// gets null, not a wait. No request is sent, so the calls can be made from the test thread.
TEST_F(SessionTest, TheEleventhSessionWhileTenAreBusyIsNull) {
    HttpSessionPool pool;
    pool.setReactor(&thread.reactor);
    std::vector<HttpAsyncSession*> busy;
    for (int i = 0; i < 10; ++i) busy.push_back(pool.getSession("h" + std::to_string(i), 80));
    for (HttpAsyncSession* s : busy) ASSERT_NE(s, nullptr);
    EXPECT_EQ(pool.getSession("h", 80), nullptr);
    EXPECT_EQ(pool.getBusyCount(), 10);
    EXPECT_EQ(pool.getMaxSessions(), 10);
    EXPECT_EQ(busy[0]->getMaxReconnects(), 5);
    EXPECT_TRUE(busy[0]->getKeepAlive());
    EXPECT_EQ(busy[0]->readTimer().seconds(), 10.0f);
    EXPECT_EQ(busy[0]->getKeepAliveTimeout().totalSeconds(), 60);
    // Giving back h3 frees one place, which the next call for h3 takes with the same object. All
    // ten are busy again after it, so one more call gets null.
    pool.recoverySession(busy[3]);
    EXPECT_EQ(pool.getSession("h3", 80), busy[3]);  // the idle one of its key
    EXPECT_EQ(pool.getSession("h3", 80), nullptr);
    // Thirteen calls in all: ten created a session, one reused h3 and two got null. The null ones
    // count neither as hits nor as misses.
    EXPECT_EQ(pool.getHitCount(), 1u);
    EXPECT_EQ(pool.getMissCount(), 10u);
    // Removing takes the session out of the busy count without putting it among the idle ones.
    pool.removeSession(busy[9]);
    EXPECT_EQ(pool.getBusyCount(), 9);
    delete busy[9];  // removed sessions are the caller's
}

// Under a rate limit a session that used up its share is not watched until a tick gives
// it more: meanwhile the reactor waits in select (20 ms here) instead of finding the
// readable socket ready at once on every pass.
TEST_F(SessionTest, ASessionWaitingForItsShareLeavesTheReactorWaiting) {
    testsupport::NginxServer nginx;
    std::vector<uint8_t> file = nginx.addPatternFile("r", 5000);
    limiter.setLimit(RateLimiter::kReceive, 4000);  // 1000 bytes a tick for one session
    HttpAsyncSession* s = session(nginx.port());
    RecordingCallBack& callback = newCallback();
    get(s, "/r", &callback);
    // Counts header and body together, while complete() looks at the body alone; that difference
    // decides the number of shares.
    auto received = [&] { return limiter.getTotalUsage(RateLimiter::kReceive); };
    auto complete = [&] { return callback.read(&RecordingCallBack::body).size() == file.size(); };
    int shares = 0;
    // The upper bound of ten only keeps a broken limiter from looping for long; the expected run
    // leaves in the sixth round.
    for (int64_t share = 1; share <= 10; ++share) {
        SCOPED_TRACE(share);
        // The share is used up while the response goes on, so the socket stays readable.
        ASSERT_TRUE(waitUntil([&] { return received() == 1000 * share || complete(); }, 10000)) << received();
        if (complete()) break;
        ++shares;
        // At 20 ms a wait, 200 ms give about 10 passes. The bound of 40 leaves room for slow
        // machines but not for a loop that never waits.
        long before = thread.reactor.passes.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_LT(thread.reactor.passes.load() - before, 40);  // about 10 select time-outs
        // Nothing more may arrive during the pause: a share is renewed by the tick alone.
        EXPECT_EQ(received(), 1000 * share);
        thread.reactor.call([&] { limiter.OnTimer(); });  // the next share
    }
    // After five shares 5000 bytes are in, but some of them were header, so the body is still
    // short. The sixth share brings the rest and the loop breaks before counting it.
    EXPECT_EQ(shares, 5);  // the header and 5000 bytes of body
    EXPECT_EQ(callback.read(&RecordingCallBack::body), std::string(file.begin(), file.end()));
}

TEST(LowSpeedCheckTest, APeriodBelowTheFloorIsTooSlow) {
    LowSpeedCheck check;
    EXPECT_EQ(check.floorBytes(), 1024u);
    EXPECT_EQ(check.periodSeconds(), 30.0f);
    // Even a very late time is not too slow before start(), because no period is running yet.
    EXPECT_FALSE(check.tooSlow(100000));  // not started

    struct Step {
        // nowMs is a reading of the same clock as startMs, not the time since the previous step.
        uint32_t bytes, nowMs;
        bool tooSlow;
    };
    struct Case {
        const char* name;
        uint32_t startMs;
        std::vector<Step> steps;
    } cases[] = {
        {"a trickle", 0, {{10, 400, false}, {10, 999, false}, {10, 1000, true}}},
        {"the floor reached: the next period counts anew", 0, {{100, 1200, false}, {60, 2000, false}, {10, 2200, true}}},
        {"across the clock's wrap", 0xFFFFFF00u, {{50, 0x100u, false}, {10, 0x300u, true}}},
    };
    // Floor 100, period 1000 ms. Trickle: at 999 the period is still open, at 1000 it ends with 30
    // bytes. Second case: 100 bytes at 1200 are enough, so a new period starts there and ends at
    // 2200 with 70. Wrap: from 0xFFFFFF00 to 0x300 is 0x400, or 1024 ms, with 60 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LowSpeedCheck floor(100, 1.0f);
        floor.start(c.startMs);
        for (const Step& step : c.steps) {
            // Counted before the question, so the bytes of a step belong to the period being
            // judged. The other way round, the second case would fail at 1200 with nothing
            // counted.
            floor.count(step.bytes);
            EXPECT_EQ(floor.tooSlow(step.nowMs), step.tooSlow) << step.nowMs;
        }
    }
    LowSpeedCheck off(0, 1.0f);
    // 5000 ms without a byte is well past the period, yet with a floor of 0 no amount can fall
    // below it.
    off.start(0);
    EXPECT_FALSE(off.tooSlow(5000));
    off.disable();
    EXPECT_FALSE(off.enabled());
}
