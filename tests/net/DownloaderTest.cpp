// The downloader against nginx (lengths, ranges, redirects, 304, TLS) and the python fault
// server, driven by the engine's scheduler as the game's frames drive it.

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "net/Downloader.h"
#include "net/LogRedaction.h"
#include "tests/net/NetTestHelpers.h"
#include "tests/support/HttpFaultPeer.h"
#include "tests/support/NginxServer.h"

using nettest::HandlerCall;

namespace {

class DownloaderTest : public ::testing::Test {
protected:
    DownloaderTest() {
        for (int h = 1; h <= 20; ++h) bridge.functions.push_back(h);
        downloader = new Downloader;
    }
    ~DownloaderTest() override {
        downloader->shutdown();
        downloader->release();
    }

    std::vector<HandlerCall> callsOf(int handler) { return bridge.callsOf(handler); }
    bool waitCall(int handler, int timeoutMs = 10000) {
        return nettest::pumpUntil([&] { return !callsOf(handler).empty(); }, timeoutMs, &bridge);
    }
    // ("successed", body) or ("failed", code) as one line for comparisons.
    std::string outcome(int handler) {
        std::vector<HandlerCall> calls = callsOf(handler);
        if (calls.size() != 1) return "calls: " + std::to_string(calls.size());
        const HandlerCall& c = calls[0];
        if (c.strings.at(0) == "failed") return "failed " + std::to_string(c.integers.at(0));
        return c.strings.at(0) + " " + std::to_string(c.strings.at(1).size());
    }
    std::string body(int handler) { return callsOf(handler).at(0).strings.at(1); }
    static std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    nettest::RecordingBridge bridge;
    nettest::LogRecorder log;
    Downloader* downloader;
};

class NginxDownloaderTest : public DownloaderTest {
protected:
    testsupport::NginxServer nginx;
};

class FaultDownloaderTest : public DownloaderTest {
protected:
    testsupport::HttpFaultPeer peer;
};

}  // namespace

TEST(LogRedactionTest, SecretsBecomeRedacted) {
    struct Case {
        std::string in, out;
    } urls[] = {
        {"http://host/a/b", "http://host/a/b"},
        {"http://host/a?token=1&x=2", "http://host/a?<redacted>"},
        {"https://user:pw@host:8080/p?q#frag", "https://<redacted>@host:8080/p?<redacted>#frag"},
        {"http://user@host/p", "http://<redacted>@host/p"},
        {"https://TOKEN@host/", "https://<redacted>@host/"},
        {"/relative?key=v", "/relative?<redacted>"},
    };
    for (const Case& c : urls) EXPECT_EQ(redactUrl(c.in), c.out) << c.in;

    std::string request =
        "GET /f?sig=abc HTTP/1.1\r\nHost: h\r\nAuthorization: Basic dXNlcjpwdw==\r\n"
        "cookie: a=b\r\nAccept: */*\r\n\r\n";
    EXPECT_EQ(redactHeaderText(request),
              "GET /f?<redacted> HTTP/1.1\r\nHost: h\r\nAuthorization: <redacted>\r\n"
              "cookie: <redacted>\r\nAccept: */*\r\n\r\n");
    EXPECT_EQ(redactHeaderText("Set-Cookie: s=1; Path=/\r\n"), "Set-Cookie: <redacted>\r\n");
    EXPECT_EQ(redactHeaderText("Proxy-Authorization: Basic x\r\n"), "Proxy-Authorization: <redacted>\r\n");
    EXPECT_EQ(redactHeaderText("Location: http://h/n?t=1\r\n"), "Location: http://h/n?<redacted>\r\n");
    EXPECT_EQ(redactHeaderText("HTTP/1.1 200 OK\r\n"), "HTTP/1.1 200 OK\r\n");
    struct Header {
        std::string in, out;
    } headers[] = {
        {"X-Auth-Token: abc\r\n", "X-Auth-Token: <redacted>\r\n"},
        {"X-Csrf-Token: abc\r\n", "X-Csrf-Token: <redacted>\r\n"},  // "token" without "auth"
        {"X-Api-Key: abc\r\n", "X-Api-Key: <redacted>\r\n"},
        {"Cookie: a=b\r\n", "Cookie: <redacted>\r\n"},
        {"WWW-Authenticate: Basic realm=x\r\n", "WWW-Authenticate: <redacted>\r\n"},
        {"x-client-secret: s\r\n", "x-client-secret: <redacted>\r\n"},
        {"Content-Type: text/plain\r\n", "Content-Type: text/plain\r\n"},
        // Folded lines continue the header before them.
        {"Set-Cookie: a=1;\r\n  b=2\r\n\tc=3\r\nAccept: */*\r\n  folded\r\n",
         "Set-Cookie: <redacted>\r\n  <redacted>\r\n\t<redacted>\r\nAccept: */*\r\n  folded\r\n"},
    };
    for (const Header& h : headers) EXPECT_EQ(redactHeaderText(h.in), h.out) << h.in;
    // The same a line at a time, as the transfer library traces received headers.
    bool secret = false;
    EXPECT_EQ(redactHeaderText("Set-Cookie: a=1;\r\n", &secret), "Set-Cookie: <redacted>\r\n");
    EXPECT_EQ(redactHeaderText(" session=secret\r\n", &secret), " <redacted>\r\n");
    EXPECT_EQ(redactHeaderText("Server: x\r\n", &secret), "Server: x\r\n");
    EXPECT_EQ(redactHeaderText(" more\r\n", &secret), " more\r\n");
    EXPECT_EQ(redactFreeText("Issue another request to this URL: 'http://h/x?y=z'\n"),
              "Issue another request to this URL: 'http://h/x?<redacted>'\n");
}

TEST_F(DownloaderTest, DefaultsAndOptions) {
    EXPECT_EQ(Downloader::defaultDownloader(), downloader);
    EXPECT_EQ(downloader->maxConnects(), 10);
    EXPECT_TRUE(downloader->verbose());
    EXPECT_EQ(downloader->connectTimeout(), 30);
    EXPECT_EQ(downloader->totalTimeout(), 0);
    EXPECT_EQ(downloader->readTimeout(), 30);
    EXPECT_EQ(downloader->maxRetryCount(), 3);
    EXPECT_EQ(downloader->bufferSize(), 16384);
    EXPECT_EQ(downloader->userAgent(), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)");
    EXPECT_EQ(downloader->lowSpeedBytes(), 1024);
    EXPECT_EQ(downloader->lowSpeedTime(), 30);
    EXPECT_EQ(downloader->bodyBudget(), 256ll * 1024 * 1024);

    downloader->setOption("LOWSPEEDBYTES", "10");
    downloader->setOption("LOWSPEEDTIME", "2");
    EXPECT_EQ(downloader->lowSpeedBytes(), 10);
    EXPECT_EQ(downloader->lowSpeedTime(), 2);
    downloader->restart();  // script options go back to their defaults
    EXPECT_EQ(downloader->lowSpeedBytes(), 1024);
    EXPECT_EQ(downloader->lowSpeedTime(), 30);

    downloader->setOption("MAXRETRYCOUNT", "5");
    downloader->setOption("VERBOSE", "0");
    downloader->setOption("USERAGENT", "agent 1");
    downloader->setOption("NOSUCHOPTION", "x");  // ignored
    EXPECT_EQ(downloader->maxRetryCount(), 5);
    EXPECT_FALSE(downloader->verbose());
    EXPECT_EQ(downloader->userAgent(), "agent 1");
    EXPECT_THROW(downloader->setOption("MAXCONNECTS", "many"), Poco::SyntaxException);
    EXPECT_EQ(downloader->maxConnects(), 10);

    downloader->cancelTask(987654321);
    EXPECT_TRUE(log.contains("cancelTask cannot find ID:987654321"));
}

TEST_F(NginxDownloaderTest, WholeFileRedirectAndRange) {
    std::vector<uint8_t> bytes = nginx.addPatternFile("file", 1000);
    downloader->createTask(nginx.url("/file"), 1, 0, 0, 0);
    downloader->createTask(nginx.url("/redirect/file"), 2, 0, 0, 0);
    int64_t rangeId = downloader->createTask(nginx.url("/file"), 3, 0, 100, 50);
    EXPECT_TRUE(log.contains("TaskID[" + std::to_string(rangeId) + "] URL[" + nginx.url("/file") +
                             "] LuaCallback[3] StartPos[100] DataSize[50] RetryCount[3] State[0] : task created"));
    ASSERT_TRUE(nettest::pumpUntil([&] { return callsOf(1).size() + callsOf(2).size() + callsOf(3).size() == 3; },
                                   10000, &bridge))
        << log.all();
    EXPECT_EQ(body(1), text(bytes));
    EXPECT_EQ(body(2), text(bytes));
    EXPECT_EQ(body(3), text(bytes).substr(100, 50));
    EXPECT_TRUE(log.contains("Range: bytes=100-149"));
    EXPECT_EQ(downloader->taskCount(), 0u);
    std::vector<int> released = bridge.released;
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{1, 2, 3}));
}

TEST_F(NginxDownloaderTest, FailuresWithoutABodyOrOfTheServer) {
    nginx.addPatternFile("small", 40);
    downloader->setOption("MAXRETRYCOUNT", "0");
    downloader->createTask(nginx.url("/notmodified"), 1, 0, 0, 0);  // 304 without a body
    downloader->createTask(nginx.url("/missing"), 2, 0, 0, 0);      // 404
    downloader->createTask(nginx.url("/small"), 3, 0, 30, 20);      // the range runs past the end
    ASSERT_TRUE(nettest::pumpUntil([&] { return callsOf(1).size() + callsOf(2).size() + callsOf(3).size() == 3; },
                                   10000, &bridge));
    EXPECT_EQ(outcome(1), "failed 0");
    EXPECT_EQ(outcome(2), "failed 0");
    EXPECT_EQ(outcome(3), "failed 0");
    EXPECT_TRUE(log.contains("HttpCode[404]"));
}

TEST_F(NginxDownloaderTest, LogHoldsNoCredentialsCookiesOrQueries) {
    nginx.addPatternFile("cookie/jar", 64);
    std::string url = "http://player:hunter2@127.0.0.1:" + std::to_string(nginx.port()) +
                      "/cookie/jar?token=abc123";
    downloader->createTask(url, 1, 0, 0, 0);
    ASSERT_TRUE(waitCall(1)) << log.all();
    EXPECT_EQ(outcome(1), "successed 64");
    std::string all = log.all();
    for (const char* secret : {"hunter2", "abc123", "nginx-cookie-secret", "cGxheWVyOmh1bnRlcjI="})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret << "\n" << all;
    EXPECT_TRUE(log.contains("Authorization: <redacted>"));
    EXPECT_TRUE(log.contains("Set-Cookie: <redacted>"));
    EXPECT_TRUE(log.contains("/cookie/jar?<redacted>"));
}

TEST(NginxTlsDownloaderTest, SelfSignedCertificateFails) {
    nettest::RecordingBridge bridge;
    bridge.functions = {1};
    nettest::LogRecorder log;
    testsupport::NginxServer nginx(true);
    nginx.addPatternFile("secure", 10);
    auto* downloader = new Downloader;
    downloader->setOption("MAXRETRYCOUNT", "0");
    downloader->createTask(nginx.tlsUrl("/secure"), 1, 0, 0, 0);
    ASSERT_TRUE(nettest::pumpUntil([&] { return !bridge.calls.empty(); }, 10000, &bridge));
    EXPECT_EQ(bridge.calls[0].strings.at(0), "failed");
    EXPECT_TRUE(log.contains("certificate")) << log.all();
    downloader->shutdown();
    downloader->release();
}

TEST_F(FaultDownloaderTest, MaxConnectsLimitsRunningTransfers) {
    downloader->setOption("MAXCONNECTS", "2");
    for (int h = 1; h <= 3; ++h) downloader->createTask(peer.url("/slow/300"), h, 0, 0, 0);
    nettest::runFrame(&bridge);
    EXPECT_EQ(downloader->runningCount(), 2u);
    EXPECT_EQ(downloader->waitingCount(), 1u);
    ASSERT_TRUE(nettest::pumpUntil([&] { return peer.requestCount("GET /slow") == 2; }, 5000, &bridge));
    nettest::pumpFor(150, &bridge);
    EXPECT_EQ(peer.requestCount("GET /slow"), 2u);  // the third waits for a free slot
    ASSERT_TRUE(nettest::pumpUntil([&] { return bridge.calls.size() == 3; }, 10000, &bridge));
    EXPECT_EQ(bridge.calls[2].handler, 3);
    EXPECT_GT(bridge.calls[2].frame, bridge.calls[0].frame);
    for (int h = 1; h <= 3; ++h) EXPECT_EQ(outcome(h), "successed 4");
}

TEST_F(FaultDownloaderTest, MaxConnectsZeroStartsNothing) {
    downloader->setOption("MAXCONNECTS", "0");
    downloader->createTask(peer.url("/slow/0"), 1, 0, 0, 0);
    nettest::pumpFor(200, &bridge);
    EXPECT_EQ(downloader->waitingCount(), 1u);
    EXPECT_EQ(downloader->runningCount(), 0u);
    EXPECT_EQ(peer.requestCount("GET"), 0u);
}

TEST_F(FaultDownloaderTest, FailingTwiceThenSucceedingCallsBackOnce) {
    downloader->createTask(peer.url("/flaky/a"), 1, 0, 0, 0);
    ASSERT_TRUE(waitCall(1)) << log.all();
    nettest::pumpFor(100, &bridge);
    EXPECT_EQ(outcome(1), "successed 8");
    EXPECT_EQ(body(1), "flaky-ok");
    EXPECT_EQ(peer.requestCount("GET /flaky/a"), 3u);
    EXPECT_EQ(log.count("Task download failed , retry it"), 2u);
}

TEST_F(FaultDownloaderTest, ExhaustedRetriesReportFailedZero) {
    downloader->setOption("MAXRETRYCOUNT", "2");
    downloader->createTask(peer.url("/fail"), 1, 0, 0, 0);
    ASSERT_TRUE(waitCall(1)) << log.all();
    EXPECT_EQ(outcome(1), "failed 0");
    EXPECT_EQ(peer.requestCount("GET /fail"), 3u);
    EXPECT_TRUE(log.contains("Task download failed notify"));
}

TEST_F(FaultDownloaderTest, BodiesMustMatchTheirLengthOrRange) {
    downloader->setOption("MAXRETRYCOUNT", "0");
    struct Case {
        std::string path;
        int64_t start, size;
        std::string expected;
    } cases[] = {
        {"/nolength/5000", 0, 0, "successed 5000"},  // no length: the buffer grows
        {"/short", 0, 0, "failed 0"},
        {"/long", 0, 0, "successed 100"},  // the announced length is all that is read
        {"/ignorerange/80", 0, 50, "failed 0"},  // more than the range asked for
        {"/ignorerange/50", 0, 50, "successed 50"},
    };
    int h = 1;
    for (const Case& c : cases) downloader->createTask(peer.url(c.path), h++, 0, c.start, c.size);
    ASSERT_TRUE(nettest::pumpUntil([&] { return bridge.calls.size() == 5; }, 10000, &bridge)) << log.all();
    h = 1;
    for (const Case& c : cases) EXPECT_EQ(outcome(h++), c.expected) << c.path;
}

TEST_F(FaultDownloaderTest, CancelledTaskNeverCallsBack) {
    int64_t id = downloader->createTask(peer.url("/slow/200"), 1, 0, 0, 0);
    ASSERT_TRUE(nettest::pumpUntil([&] { return peer.requestCount("GET /slow") == 1; }, 5000, &bridge));
    downloader->cancelTask(id);
    EXPECT_TRUE(log.contains("TaskID[" + std::to_string(id) + "] : task canceled"));
    EXPECT_EQ(bridge.released, std::vector<int>{1});
    nettest::pumpFor(400, &bridge);
    EXPECT_TRUE(bridge.calls.empty());
    EXPECT_EQ(downloader->taskCount(), 0u);
}

TEST_F(FaultDownloaderTest, RestartDropsTasksSilentlyAndKeepsReadTimeout) {
    downloader->setOption("READTIMEOUT", "7");
    downloader->setOption("MAXCONNECTS", "1");
    downloader->createTask(peer.url("/slow/200"), 1, 0, 0, 0);
    downloader->createTask(peer.url("/slow/200"), 2, 0, 0, 0);
    nettest::runFrame(&bridge);
    downloader->restart();
    EXPECT_EQ(downloader->taskCount(), 0u);
    std::vector<int> released = bridge.released;
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<int>{1, 2}));
    EXPECT_EQ(downloader->readTimeout(), 7);
    EXPECT_EQ(downloader->maxConnects(), 10);
    nettest::pumpFor(400, &bridge);
    EXPECT_TRUE(bridge.calls.empty());
    // Still at work after the restart.
    downloader->createTask(peer.url("/slow/0"), 3, 0, 0, 0);
    ASSERT_TRUE(waitCall(3));
    EXPECT_EQ(outcome(3), "successed 4");
}

TEST_F(FaultDownloaderTest, PostFormSendsNoExpectAndTheUserAgent) {
    std::map<std::string, std::string> fields{{"name", "player one"}, {"score", "42"}};
    downloader->createPostTask(peer.url("/echo"), fields, 1);
    ASSERT_TRUE(waitCall(1)) << log.all();
    std::string echoed = body(1);
    EXPECT_NE(echoed.find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)"), std::string::npos)
        << echoed;
    EXPECT_EQ(echoed.find("Expect"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("multipart/form-data"), std::string::npos);
    EXPECT_NE(echoed.find("name=\"name\"\r\n\r\nplayer one\r\n"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("name=\"score\"\r\n\r\n42\r\n"), std::string::npos) << echoed;
}

TEST_F(FaultDownloaderTest, SilentTransfersFailAfterTheReadTimeoutRetriesIncluded) {
    downloader->setOption("READTIMEOUT", "1");
    downloader->setOption("MAXRETRYCOUNT", "1");
    downloader->createTask(peer.url("/stall"), 1, 0, 0, 0);
    // The peer keeps each connection silent for 5 s: only the read time-out ends both the
    // first transfer and its retry this early.
    ASSERT_TRUE(waitCall(1, 4800)) << log.all();
    EXPECT_EQ(outcome(1), "failed 0");
    EXPECT_EQ(log.count("E: Task ReadTimeout [2]/[1]"), 2u);
    EXPECT_EQ(peer.requestCount("GET /stall"), 2u);
}

TEST_F(FaultDownloaderTest, EndlessBodyFailsAtTheCapWithItsBufferBounded) {
    EXPECT_EQ(downloader->maxBodySize(), 256ll * 1024 * 1024);
    const int64_t cap = 4 << 20;
    downloader->setMaxBodySize(cap);
    downloader->setOption("MAXRETRYCOUNT", "1");
    downloader->setOption("VERBOSE", "0");
    int64_t id = downloader->createTask(peer.url("/endless"), 1, 0, 0, 0);
    ASSERT_TRUE(waitCall(1, 30000)) << log.all();
    EXPECT_EQ(outcome(1), "failed 0");
    EXPECT_EQ(peer.requestCount("GET /endless"), 2u);  // retried as any failure is
    std::vector<std::string> refusals = log.matching("passes the cap [" + std::to_string(cap) + "]");
    ASSERT_EQ(refusals.size(), 2u) << log.all();
    for (const std::string& line : refusals) {
        EXPECT_NE(line.find("[" + std::to_string(id) + "]"), std::string::npos) << line;
        size_t at = line.find("buffer[") + 7;
        int64_t held = std::stoll(line.substr(at));
        EXPECT_GT(held, 0) << line;
        EXPECT_LE(held, cap) << line;
    }
}

TEST_F(FaultDownloaderTest, OnlyHttpAndHttpsAreFetchedFirstOrAfterARedirect) {
    downloader->setOption("MAXRETRYCOUNT", "0");
    const std::string urls[] = {"file:///etc/hostname", peer.url("/redirectto/file"), peer.url("/redirectto/ftp")};
    std::vector<int64_t> ids;
    int h = 1;
    for (const std::string& url : urls) ids.push_back(downloader->createTask(url, h++, 0, 0, 0));
    ASSERT_TRUE(nettest::pumpUntil([&] { return bridge.calls.size() == 3; }, 10000, &bridge)) << log.all();
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(urls[i]);
        EXPECT_EQ(outcome(static_cast<int>(i + 1)), "failed 0");
        // Refused before any transfer, not failed by one.
        EXPECT_TRUE(log.contains("E: 1 - Unsupported protocol [" + std::to_string(ids[i]) + "]")) << log.all();
    }
    // The peer's lines reach the test through a pipe: wait for them before counting.
    EXPECT_TRUE(peer.waitForRequests("GET /redirectto", 2, 5000));
    EXPECT_EQ(peer.requestCount("GET /redirectto"), 2u);
}

TEST_F(FaultDownloaderTest, StalledTransferFailsAtTheStallLimitWithoutAReadTimeout) {
    EXPECT_EQ(downloader->stallLimit(), 60);
    downloader->setOption("READTIMEOUT", "0");
    downloader->setOption("MAXRETRYCOUNT", "0");
    downloader->setStallLimit(1);
    int64_t id = downloader->createTask(peer.url("/stall"), 1, 0, 0, 0);
    ASSERT_TRUE(waitCall(1)) << log.all();
    EXPECT_EQ(outcome(1), "failed 0");
    EXPECT_TRUE(log.contains("E: Task stalled [1]/[1] [" + std::to_string(id) + "]")) << log.all();
    EXPECT_EQ(log.count("ReadTimeout"), 0u);
}

TEST_F(FaultDownloaderTest, RangeTasksSucceedOnlyWithTheRangeTheyAskedFor) {
    downloader->setOption("MAXRETRYCOUNT", "2");
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {"/badrange/100000", "failed 0"},   // 206 naming bytes 0-999 of 100000
        {"/ignorerange/1000", "failed 0"},  // 200: the resource's first bytes, not these
        {"/virtual/100000", "successed 1000"},  // an honest 206
    };
    int h = 1;
    for (const Case& c : cases) downloader->createTask(peer.url(c.path), h++, 0, 5000, 1000);
    ASSERT_TRUE(nettest::pumpUntil([&] { return bridge.calls.size() == 3; }, 10000, &bridge)) << log.all();
    h = 1;
    for (const Case& c : cases) EXPECT_EQ(outcome(h++), c.expected) << c.path;
    EXPECT_EQ(body(3), testsupport::HttpFaultPeer::pattern(6000).substr(5000));
    // Each wrong answer was tried three times, each try refused for its range.
    EXPECT_TRUE(peer.waitForRequests("GET /badrange/100000", 3, 5000));
    EXPECT_TRUE(peer.waitForRequests("GET /ignorerange/1000", 3, 5000));
    EXPECT_EQ(peer.requestCount("GET /badrange/100000"), 3u);
    EXPECT_EQ(peer.requestCount("GET /ignorerange/1000"), 3u);
    EXPECT_EQ(log.count("E: Task range mismatch Range[5000-5999] HttpCode[206] Content-Range[bytes 0-999/100000]"), 3u);
    EXPECT_EQ(log.count("E: Task range mismatch Range[5000-5999] HttpCode[200] Content-Range[]"), 3u);
}

TEST_F(FaultDownloaderTest, ATrickleFailsAtTheSpeedFloorThroughTheRetries) {
    // One byte a second: the read time-out and the stall limit never see a silence.
    downloader->setOption("LOWSPEEDBYTES", "100");
    downloader->setOption("LOWSPEEDTIME", "1");
    downloader->setOption("MAXRETRYCOUNT", "1");
    int64_t id = downloader->createTask(peer.url("/trickle/1000"), 1, 0, 0, 0);
    ASSERT_TRUE(waitCall(1, 15000)) << log.all();
    EXPECT_EQ(outcome(1), "failed 0");
    EXPECT_EQ(peer.requestCount("GET /trickle/1000"), 2u);
    EXPECT_EQ(log.count("E: 28 - Timeout was reached [" + std::to_string(id) + "]"), 2u) << log.all();
    EXPECT_EQ(log.count("Task download failed , retry it"), 1u);
    EXPECT_EQ(log.count("ReadTimeout"), 0u);
    EXPECT_EQ(log.count("stalled"), 0u);
}

TEST_F(FaultDownloaderTest, EndlessBodiesTogetherStayWithinTheBudget) {
    const int64_t budget = 3 << 20;
    downloader->setBodyBudget(budget);
    downloader->setOption("MAXRETRYCOUNT", "0");
    downloader->setOption("VERBOSE", "0");
    for (int h = 1; h <= 6; ++h) downloader->createTask(peer.url("/endless"), h, 0, 0, 0);
    int64_t most = 0;
    ASSERT_TRUE(nettest::pumpUntil(
        [&] {
            most = std::max(most, downloader->bodyBytesHeld());
            return bridge.calls.size() == 6;
        },
        30000, &bridge))
        << log.all();
    for (int h = 1; h <= 6; ++h) EXPECT_EQ(outcome(h), "failed 0") << h;
    EXPECT_LE(most, budget);
    EXPECT_GT(most, budget / 2);  // the bodies did grow together
    EXPECT_EQ(downloader->bodyBytesHeld(), 0);
    // Every task ended at the budget, each with a line saying so.
    std::vector<std::string> refusals = log.matching("passes the budget [" + std::to_string(budget) + "]");
    EXPECT_EQ(refusals.size(), 6u) << log.all();
    EXPECT_EQ(log.count("passes the cap"), 0u);

    // An announced length is taken whole when the first bytes come: the second of two
    // trickling 2 MiB bodies does not fit beside the first.
    int64_t first = downloader->createTask(peer.url("/trickle/2097152"), 7, 0, 0, 0);
    int64_t second = downloader->createTask(peer.url("/trickle/2097152"), 8, 0, 0, 0);
    ASSERT_TRUE(nettest::pumpUntil([&] { return bridge.calls.size() == 7; }, 10000, &bridge)) << log.all();
    EXPECT_EQ(downloader->bodyBytesHeld(), 2097152);
    int refused = callsOf(7).empty() ? 8 : 7;
    EXPECT_EQ(outcome(refused), "failed 0");
    EXPECT_EQ(log.count("E: Task body of 2097152 bytes passes the budget [" + std::to_string(budget) + "] buffer[0] [" +
                        std::to_string(refused == 7 ? first : second) + "]"),
              1u)
        << log.all();
    downloader->cancelTask(refused == 7 ? second : first);
    EXPECT_EQ(downloader->bodyBytesHeld(), 0);
}
