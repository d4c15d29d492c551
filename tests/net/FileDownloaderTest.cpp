// The multi-block downloader end to end: nginx (ranges, redirects to its second port, a
// redirect loop, a slow path, access logs), tinyproxy with Basic authentication, and the
// python fault peer's raw writes. Outcomes arrive on the downloader's reactor thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/FileDownloader.h"
#include "net/HttpAsyncSession.h"
#include "net/MemoryDataStream.h"
#include "net/RateLimiter.h"
#include "tests/net/FileDownloaderTestHelpers.h"
#include "tests/net/NetTestHelpers.h"
#include "tests/support/HttpFaultPeer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TinyproxyServer.h"

using filetest::OutcomeRecorder;
using filetest::md5;
using filetest::waitUntil;
using testsupport::HttpFaultPeer;
using testsupport::NginxServer;
// Drives FileDownloader against real local servers and checks both ends: what the caller is handed
// and what each server was asked for. A test puts a file on nginx or picks a path of the fault
// peer, creates a task with an integer tag, and waits until the recorder holds an outcome under
// that tag. The outcome comes from another thread, and a server may log a request after the client
// has its answer, so checks first wait for an outcome, a log length or a polled counter. Request
// counts, ranges, ports and connection numbers then show how the bytes were fetched, which the
// bytes alone can't tell.
typedef NginxServer::AccessEntry AccessEntry;

namespace {

// The split of 1000000 bytes: blocks are 128000 bytes and the last also takes the remainder.
// 1000000 / 128000 gives 7 whole blocks with 104000 bytes over, so the seventh runs from 768000
// for 232000 bytes instead of an eighth being made.
const std::vector<std::string> kSevenRanges = {
    "bytes=0-127999",      "bytes=128000-255999", "bytes=256000-383999", "bytes=384000-511999",
    "bytes=512000-639999", "bytes=640000-767999", "bytes=768000-999999",
};

// Each test gets its own servers, log and downloader. Tasks carry a raw pointer to the outcomes
// member, so the downloader has to be gone before the recorder is destroyed.
class FileDownloaderTest : public ::testing::Test {
protected:
    FileDownloaderTest() : downloader(new FileDownloader) {}
    // Resetting here ends the downloader while every other member still exists. Its place as the
    // last member gives the same order; keep both in mind when adding a member that callbacks use.
    ~FileDownloaderTest() override { downloader.reset(); }

    // Size 0 gives a default-constructed stream, for tasks that learn the length from a HEAD;
    // another size gives a stream made with that size. As a default argument of download() it runs
    // on each call, so tasks don't share a stream.
    static MemoryDataStreamPtr buffer(uint32_t size = 0) {
        return MemoryDataStreamPtr(size ? new MemoryDataStream(size) : new MemoryDataStream);
    }
    // The fixed seed makes the content repeatable between runs. Two files with the same seed and
    // size are identical, so a test that must tell two files apart passes another seed, as the
    // background test does with 90. The bytes are returned as a string for comparison with the
    // outcome.
    std::string randomFile(const std::string& name, size_t size, unsigned seed = 16) {
        std::mt19937 random(seed);
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        nginx.addFile(name, bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    // The tag travels as the task's user data pointer and comes back with the callback, which is
    // how the recorder files the outcome. Leaving size at 0 makes the task ask for the length with
    // a HEAD; a positive size skips that.
    FileDownloader::TaskId download(const std::string& url, intptr_t tag, uint16_t priority = 5,
                                    MemoryDataStreamPtr stream = buffer(), int64_t startPos = 0, int64_t size = 0) {
        return downloader->createTask(url, stream, &outcomes, OutcomeRecorder::tag(tag), priority, startPos, size);
    }
    // Its ASSERTs leave only this helper, so a failing download is reported but the calling test
    // goes on. Comparing sizes and digests keeps a failure message short where the raw bytes would
    // flood it.
    void expectFile(intptr_t tag, const std::string& bytes) {
        ASSERT_TRUE(outcomes.wait(tag)) << log.all();
        OutcomeRecorder::Outcome o = outcomes.outcome(tag);
        ASSERT_EQ(o.kind, "success") << log.all();
        EXPECT_EQ(o.data.size(), bytes.size());
        EXPECT_EQ(md5(o.data.data(), o.data.size()), md5(bytes.data(), bytes.size()));
    }
    // Access-log entries whose request line contains text.
    std::vector<AccessEntry> requests(const std::string& text, size_t from = 0) {
        // The from argument is an index into the whole log, not into the matches: a test notes the
        // log's size before a step and passes it here to leave out earlier entries.
        std::vector<AccessEntry> all = nginx.accessLog(), out;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].request.find(text) != std::string::npos) out.push_back(all[i]);
        return out;
    }
    // Blocks finish in no fixed order, so ranges are compared as sorted lists. The sort is by
    // text, which is why the expected list goes through sorted() too. Duplicates stay in, so a
    // block fetched twice breaks the comparison.
    static std::vector<std::string> sortedRanges(const std::vector<AccessEntry>& entries, int status) {
        std::vector<std::string> out;
        for (const AccessEntry& e : entries)
            if (e.status == status && !e.range.empty()) out.push_back(e.range);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    nettest::LogRecorder log;
    RateLimiter limiter;
    OutcomeRecorder outcomes;
    NginxServer nginx;
    std::unique_ptr<FileDownloader> downloader;
};

}  // namespace

TEST_F(FileDownloaderTest, SevenRangeBlocksArriveWholeOverKeptAliveConnections) {
    std::string bytes = randomFile("big.bin", 1000000);
    FileDownloader::TaskId id = download(nginx.url("/big.bin"), 1);
    expectFile(1, bytes);
    // Eight entries are one HEAD and seven block requests.
    ASSERT_TRUE(nginx.waitForAccessLog(8, 5000));
    std::vector<AccessEntry> heads = requests("HEAD /big.bin HTTP/1.1");
    std::vector<AccessEntry> gets = requests("GET /big.bin HTTP/1.1");
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].status, 200);
    EXPECT_EQ(sortedRanges(gets, 206), sorted(kSevenRanges));
    EXPECT_EQ(gets.size(), 7u);
    // The HEAD's connection went on to carry the first block.
    auto first = std::find_if(gets.begin(), gets.end(), [](const AccessEntry& e) { return e.range == kSevenRanges[0]; });
    ASSERT_NE(first, gets.end());
    EXPECT_EQ(first->connection, heads[0].connection);
    // Request number 2 on the HEAD's connection means nothing else was sent between the HEAD and
    // block 0.
    EXPECT_EQ(first->requestNumber, 2);

    // The next task of the same server starts on one of those connections.
    download(nginx.url("/big.bin"), 2);
    expectFile(2, bytes);
    ASSERT_TRUE(nginx.waitForAccessLog(16, 5000));
    std::vector<AccessEntry> again = requests("HEAD /big.bin HTTP/1.1");
    ASSERT_EQ(again.size(), 2u);
    // A number above 1 means the HEAD was not the first request on its connection, so no new
    // connection was opened for it.
    EXPECT_GT(again[1].requestNumber, 1);
    std::set<long> firstConnections;
    for (const AccessEntry& e : gets) firstConnections.insert(e.connection);
    EXPECT_EQ(firstConnections.count(again[1].connection), 1u);
    // The first task needs seven connections: one for the HEAD, reused by block 0, and six for the
    // other blocks. A total of 7 misses after both tasks therefore means that the second opened
    // none, and its eight requests account for the 8 hits asked for.
    EXPECT_GE(downloader->getSessionCacheHitCount(), 8u);
    EXPECT_EQ(downloader->getSessionCacheMissCount(), 7u);
    EXPECT_EQ(downloader->getConnectionCount(), 0);
    // A task leaves the downloader right after its callback.
    EXPECT_TRUE(waitUntil([&] { return downloader->getActiveTaskCount() == 0; }, 5000));

    // Must come after the wait above: the id is unknown only once the task has left. The lookup
    // then returns false and logs the failure.
    EXPECT_FALSE(downloader->getTaskInfo(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(log.contains("FileDownloader::getTaskInfo:任务（TaskID:" + std::to_string(id) + "）失败"));
}

// Each request starts again at the original address: the blocks don't reuse the target that the
// HEAD was sent to. That makes 8 redirected requests on the first port and 8 answered on the
// second, 16 entries in one log.
TEST_F(FileDownloaderTest, ARedirectToTheSecondPortKeepsThePath) {
    std::string bytes = randomFile("big.bin", 1000000);
    download(nginx.url("/moved/big.bin"), 1);
    expectFile(1, bytes);
    ASSERT_TRUE(nginx.waitForAccessLog(16, 5000));
    std::vector<AccessEntry> first, second;
    // The path is the same on both ports, so only the port tells the redirected request from the
    // one that followed it.
    for (const AccessEntry& e : requests("/moved/big.bin")) (e.port == nginx.port() ? first : second).push_back(e);
    ASSERT_EQ(first.size(), 8u);  // the HEAD and each block, all sent on
    for (const AccessEntry& e : first) EXPECT_EQ(e.status, 302) << e.request;
    EXPECT_EQ(second.size(), 8u);
    EXPECT_EQ(sortedRanges(second, 206), sorted(kSevenRanges));
    EXPECT_EQ(second[0].port, nginx.port2());
}

TEST_F(FileDownloaderTest, ThroughTinyproxyWithBasicAuthentication) {
    std::string bytes = randomFile("big.bin", 1000000);
    testsupport::TinyproxyServer proxy("gamecore", "s3cret-pw");
    struct Case {
        const char* password;
        const char* outcome;
    } cases[] = {{"s3cret-pw", "success"}, {"wrong", "failed"}};
    intptr_t tag = 0;
    for (const Case& c : cases) {
        // A new downloader for each case, so that the second one starts with only the wrong
        // password and no connection made with the right one.
        downloader.reset(new FileDownloader);
        downloader->setProxyHost("127.0.0.1");
        downloader->setProxyPort(proxy.port());
        downloader->setProxyUsername("gamecore");
        downloader->setProxyPassword(c.password);
        EXPECT_EQ(downloader->getProxyPort(), proxy.port());
        download(nginx.url("/big.bin"), ++tag);
        ASSERT_TRUE(outcomes.wait(tag)) << c.password << "\n" << log.all();
        EXPECT_EQ(outcomes.kind(tag), c.outcome) << c.password;
        if (std::string(c.outcome) == "success") expectFile(tag, bytes);
    }
    // A client sends a proxy the absolute address in the request line, so the proxy's log is
    // searched for that form, while nginx's own log has just the path.
    std::string target = "http://127.0.0.1:" + std::to_string(nginx.port()) + "/big.bin HTTP/1.1";
    std::vector<std::string> lines = proxy.requestLines();
    // These are lower bounds, since the case with the wrong password may add request lines of its
    // own.
    EXPECT_GE(std::count(lines.begin(), lines.end(), "HEAD " + target), 1);
    EXPECT_GE(std::count(lines.begin(), lines.end(), "GET " + target), 7);
    // Exactly one set of ranges reached nginx although two tasks ran: the refused one got no block
    // through.
    EXPECT_EQ(sortedRanges(requests("GET /big.bin"), 206), sorted(kSevenRanges));
    // Neither the password nor its encoding reaches the log.
    std::string all = log.all();
    EXPECT_EQ(all.find("s3cret-pw"), std::string::npos);
    // Drops the six characters of "Basic " so that the encoded part is found even where it is
    // logged without the scheme.
    std::string credentials = HttpAsyncSession::basicCredentials("gamecore", "s3cret-pw").substr(6);
    EXPECT_EQ(all.find(credentials), std::string::npos);
}

// The limit holds for both kinds of request: size 0 makes the task send a HEAD, size 1000 makes it
// go straight to the GET of a single block.
TEST_F(FileDownloaderTest, ARedirectLoopFailsAfterTenRedirects) {
    struct Case {
        int64_t dataSize;
        const char* request;  // the HEAD of the task, or the GET of its one block
    } cases[] = {{0, "HEAD /loop/big.bin"}, {1000, "GET /loop/big.bin"}};
    intptr_t tag = 0;
    size_t logged = 0;
    for (const Case& c : cases) {
        download(nginx.url("/loop/big.bin"), ++tag, 5, buffer(static_cast<uint32_t>(c.dataSize)), 0, c.dataSize);
        ASSERT_TRUE(outcomes.wait(tag)) << log.all();
        EXPECT_EQ(outcomes.kind(tag), "failed") << c.request;
        // The log grows over both cases, so the wait is for 11 entries in the first and 22 in the
        // second.
        ASSERT_TRUE(nginx.waitForAccessLog(logged + 11, 5000));
        std::vector<AccessEntry> sent = requests(c.request);
        EXPECT_EQ(sent.size(), 11u) << c.request;  // the first request and ten followed redirects
        for (const AccessEntry& e : sent) EXPECT_EQ(e.status, 302);
        logged += sent.size();
    }
    EXPECT_EQ(log.count("FileDownloadTask::OnHead文件（TaskID:1 "), 12u);  // eleven redirects and the limit
    EXPECT_TRUE(log.contains("FileBlock::OnHead:文件（TaskID:2 "));
    // One line from each task, the first from its HEAD and the second from its block.
    EXPECT_EQ(log.count("重定向次数超过最大限制（10）"), 2u);
}

// A given size replaces the HEAD, and the split is counted from the start position. For 300000
// bytes at 500000 there are 2 whole blocks of 128000, so the first ends at 627999 and the second
// takes the remaining 172000, up to 799999.
TEST_F(FileDownloaderTest, ATaskWithADataSizeSendsNoHead) {
    std::string bytes = randomFile("big.bin", 1000000);
    struct Case {
        int64_t start, size;
        std::vector<std::string> ranges;
    } cases[] = {
        {0, 1000, {"bytes=0-999"}},
        {500000, 300000, {"bytes=500000-627999", "bytes=628000-799999"}},
    };
    intptr_t tag = 0;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        download(nginx.url("/big.bin"), ++tag, 5, buffer(static_cast<uint32_t>(c.size)), c.start, c.size);
        // The stream holds just the part asked for: its first byte is the file's byte at the start
        // position.
        expectFile(tag, bytes.substr(static_cast<size_t>(c.start), static_cast<size_t>(c.size)));
        expected.insert(expected.end(), c.ranges.begin(), c.ranges.end());
    }
    ASSERT_TRUE(nginx.waitForAccessLog(expected.size(), 5000));
    EXPECT_TRUE(requests("HEAD ").empty());
    EXPECT_EQ(sortedRanges(requests("GET /big.bin"), 206), sorted(expected));
}

TEST_F(FileDownloaderTest, ABufferThatCannotTakeTheBytesFailsTheTask) {
    randomFile("big.bin", 1000000);
    // The second block covers bytes 128000 to 299999 and the stream was made for 200000, so a
    // write fails although the server answers correctly.
    download(nginx.url("/big.bin"), 1, 5, buffer(200000), 0, 300000);  // the second block does not fit
    ASSERT_TRUE(outcomes.wait(1)) << log.all();
    EXPECT_EQ(outcomes.kind(1), "failed");
    EXPECT_TRUE(log.contains("文件流写入失败"));
}

// An announced length is checked before memory is taken for it. There are two limits with messages
// of their own: the longest file that is set, and what a buffer can hold.
TEST_F(FileDownloaderTest, AHeadPastTheLongestFileFailsBeforeAnyBufferIsMade) {
    EXPECT_EQ(downloader->getMaxFileLength(), 256ll * 1024 * 1024);
    HttpFaultPeer peer;
    struct Case {
        int64_t longest;  // 0: the default
        uint64_t announced;
        std::string line;
    } cases[] = {
        {1 << 20, 4294967295ull, "超过了允许的最大长度（1048576）"},
        {0, 4294967295ull, "超过了允许的最大长度（268435456）"},
        // Past 32 bits no buffer can hold it, whatever the longest file.
        {INT64_MAX, 5000000000ull, "超出了数据缓冲区能容纳的大小"},
    };
    long rssBefore = nettest::residentKilobytes();
    intptr_t tag = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        downloader.reset(new FileDownloader);
        if (c.longest) downloader->setMaxFileLength(c.longest);
        MemoryDataStreamPtr stream = buffer();
        std::string path = "/virtual/" + std::to_string(c.announced);
        download(peer.url(path), ++tag, 5, stream);
        ASSERT_TRUE(outcomes.wait(tag)) << log.all();
        EXPECT_EQ(outcomes.kind(tag), "failed");
        // The log is shared by the three cases, but each expected text has its own number or
        // wording, so a count of 1 belongs to this case.
        EXPECT_EQ(log.count(c.line), 1u) << log.all();
        EXPECT_EQ(stream->capacity(), 0u);
        // The peer's report of a request may come after the answer: wait for it.
        EXPECT_TRUE(peer.waitForRequests("HEAD " + path, 1, 5000));
        EXPECT_EQ(peer.requestCount("GET " + path), 0u);
    }
    // The first two cases use the same path, so 2 means one HEAD each: a length that is too large
    // is not retried.
    EXPECT_EQ(peer.requestCount("HEAD /virtual/4294967295"), 2u);
    // Both sides are in kilobytes, so the allowance is 64 MB, far below the announced 4 GB.
    EXPECT_LT(nettest::residentKilobytes() - rssBefore, 64 * 1024);
}

TEST_F(FileDownloaderTest, ATrickleFailsAtTheSpeedFloorThroughTheReconnects) {
    // The header at once, then one byte a second: each byte restarts the read time-out.
    HttpFaultPeer peer;
    // With bytes arriving steadily the read time-out can't end the transfer, so the speed floor
    // has to. The last check of this test confirms it by finding no read time-out in the log.
    downloader->setLowSpeedLimit(500, 0.5f);
    download(peer.url("/trickle/1000"), 1);
    // Longer than the default wait, because the tries run one after another and each must first be
    // found too slow.
    ASSERT_TRUE(outcomes.wait(1, 30000)) << log.all();
    EXPECT_EQ(outcomes.kind(1), "failed");
    // Reconnecting repeats the block's GET only; the length from the first HEAD is kept.
    EXPECT_EQ(peer.requestCount("HEAD /trickle/1000"), 1u);
    EXPECT_TRUE(peer.waitForRequests("GET /trickle/1000", 6, 5000));
    EXPECT_EQ(peer.requestCount("GET /trickle/1000"), 6u);  // the first try and five reconnects
    EXPECT_EQ(log.count("HttpAsyncSession::onReadable：接收速度过低"), 6u) << log.all();
    EXPECT_TRUE(log.contains("FileBlock::OnConnectClose:文件（"));
    EXPECT_TRUE(log.contains("）重连次数超过最大限制，连接请求失败"));
    EXPECT_EQ(log.count("读取数据超时"), 0u);
}

TEST_F(FileDownloaderTest, ABlockTakesThePartOfALongerChunkThatFitsAndCompletes) {
    HttpFaultPeer peer;  // "/long" announces 100 bytes without a range and sends 150
    download(peer.url("/long"), 1, 5, buffer(100), 0, 100);
    expectFile(1, HttpFaultPeer::pattern(100));
    EXPECT_TRUE(peer.waitForRequests("GET /long", 1, 5000));
    // One request means that the surplus 50 bytes neither fail the block nor cause a retry.
    EXPECT_EQ(peer.requestCount("GET /long"), 1u);
}

// The file is twice what one tick allows, so the download can finish only if the quota is refilled
// while it runs; otherwise the wait for the outcome would time out.
TEST_F(FileDownloaderTest, ARateLimitIsRefilledByTheDownloadersTicks) {
    std::string bytes = randomFile("big.bin", 1000000);
    limiter.setLimit(RateLimiter::kReceive, 2000000);  // 500000 bytes a tick: several ticks
    download(nginx.url("/big.bin"), 1);
    expectFile(1, bytes);
    // At least the file's size, which leaves room for other received bytes such as headers.
    EXPECT_GE(limiter.getTotalUsage(RateLimiter::kReceive), 1000000);
    EXPECT_GE(limiter.getRateHistory(RateLimiter::kReceive).size(), 1u);
}

TEST_F(FileDownloaderTest, SuspendKeepsTheBlocksAndResumeGoesOnFromThem) {
    std::string bytes = randomFile("big.bin", 1000000);
    FileDownloader::TaskId id = download(nginx.url("/slow/big.bin"), 1);
    ASSERT_TRUE(waitUntil([&] { return downloader->getConnectionCount() == 7; }, 10000)) << log.all();
    // Gives the blocks time to receive part of their bytes. Without some progress the resumed
    // requests would repeat the original ranges and nothing would count as continued.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    downloader->suspendTask(id);
    // Suspending takes effect on the downloader's thread, so its result is polled for and not
    // expected at once.
    ASSERT_TRUE(waitUntil([&] { return downloader->getSuspendTaskCount() == 1 && downloader->getConnectionCount() == 0; },
                          10000));
    EXPECT_EQ(downloader->getNormalTaskCount(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A suspended task reports nothing, neither a failure nor a cancel, though its connections are
    // closed.
    EXPECT_EQ(outcomes.kind(1), "none");
    // 7 is larger than the task's 5 and so less urgent; resuming may lower the number but not
    // raise it.
    downloader->resumeTask(id, 7);
    uint16_t priority = 0;
    EXPECT_TRUE(downloader->getTaskInfo(id, nullptr, nullptr, nullptr, nullptr, &priority, nullptr, nullptr));
    EXPECT_EQ(priority, 5);  // the smaller one stays
    expectFile(1, bytes);
    // The second round asked for what each block still missed.
    std::set<std::string> ends;
    // A continued block keeps its end and moves its start: "bytes=0-127999" might come back as
    // "bytes=40000-127999". Cutting at the dash leaves "-127999", which identifies the block in
    // both rounds.
    for (const std::string& r : kSevenRanges) ends.insert(r.substr(r.find('-')));
    std::vector<AccessEntry> gets = requests("GET /slow/big.bin");
    ASSERT_GT(gets.size(), 7u);
    size_t continued = 0;
    for (const AccessEntry& e : gets) {
        EXPECT_EQ(ends.count(e.range.substr(e.range.find('-'))), 1u) << e.range;
        // A range outside the original seven has a later start, so it is a block that went on from
        // bytes it already had.
        if (std::find(kSevenRanges.begin(), kSevenRanges.end(), e.range) == kSevenRanges.end()) ++continued;
    }
    EXPECT_GT(continued, 0u);
    EXPECT_TRUE(log.contains("FileDownloader::suspendTask:任务（TaskID:" + std::to_string(id)));
}

// A task that is already running ends with a cancel callback carrying its address, unlike one that
// is still waiting.
TEST_F(FileDownloaderTest, CancellingARunningTaskReportsTheCancel) {
    randomFile("big.bin", 1000000);
    FileDownloader::TaskId id = download(nginx.url("/slow/big.bin"), 1);
    ASSERT_TRUE(waitUntil([&] { return downloader->getConnectionCount() > 0; }, 10000));
    downloader->cancelTask(id);
    ASSERT_TRUE(outcomes.wait(1));
    EXPECT_EQ(outcomes.kind(1), "cancel");
    EXPECT_EQ(outcomes.outcome(1).path, nginx.url("/slow/big.bin"));
    EXPECT_TRUE(waitUntil([&] { return downloader->getConnectionCount() == 0; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return downloader->getActiveTaskCount() == 0; }, 5000));
    // Cancelling again after the task has left must do no more than log a failure, so the wait for
    // zero tasks has to come first.
    downloader->cancelTask(id);
    EXPECT_TRUE(log.contains("FileDownloader::cancelTask:任务（TaskID:" + std::to_string(id) + "）取消下载失败"));
}

TEST_F(FileDownloaderTest, CancellingAWaitingTaskRemovesItWithoutACallback) {
    randomFile("a.bin", 1000);
    randomFile("b.bin", 1000);
    filetest::Gate gate;
    std::atomic<int> outcomesSeen{0};
    // Set before the first task is created, because the downloader's thread reads this function
    // without a lock.
    outcomes.beforeOutcome = [&] {
        if (outcomesSeen++ == 0) gate.pass();  // holds the reactor inside the first callback
    };
    download(nginx.url("/a.bin"), 1, 5, buffer(1000), 0, 1000);
    ASSERT_TRUE(gate.waitEntered());
    // The reactor is held in the first callback and can't start this task, so it is certain to be
    // still waiting when it is cancelled. The first task is counted until its callback returns,
    // hence 2.
    FileDownloader::TaskId waiting = download(nginx.url("/b.bin"), 2);
    EXPECT_EQ(downloader->getActiveTaskCount(), 2);
    downloader->cancelTask(waiting);
    // Checked with the reactor still held: a waiting task is removed by the cancelling call
    // itself.
    EXPECT_EQ(downloader->getActiveTaskCount(), 1);
    gate.open();
    ASSERT_TRUE(outcomes.wait(1));
    EXPECT_TRUE(waitUntil([&] { return downloader->getActiveTaskCount() == 0; }, 5000));
    // Nothing can be waited for when no callback is expected, so this pause gives a wrong one time
    // to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(outcomes.kind(2), "none");
    EXPECT_TRUE(requests("/b.bin").empty());
    EXPECT_TRUE(log.contains("FileDownloader::cancelTask:任务（TaskID:" + std::to_string(waiting) + " URL:"));
}

// The tasks are created in the order p5, qa, qb, p1 and must start as p1, qb, qa, p5: priority 1
// before the three with 5, and among those the last created first.
TEST_F(FileDownloaderTest, LowerPrioritiesRunFirstAndNewerTasksFirstAmongEquals) {
    for (const char* name : {"a.bin", "p1.bin", "p5.bin", "qa.bin", "qb.bin"}) randomFile(name, 1000);
    filetest::Gate gate;
    std::atomic<int> outcomesSeen{0};
    outcomes.beforeOutcome = [&] {
        if (outcomesSeen++ == 0) gate.pass();
    };
    download(nginx.url("/a.bin"), 1, 5, buffer(1000), 0, 1000);
    ASSERT_TRUE(gate.waitEntered());
    // All four wait for the same pass; their HEADs connect in the order of that pass.
    download(nginx.url("/p5.bin"), 2, 5);
    // The pauses keep the creation times of the equal tasks apart, as their order depends on age.
    // The last task needs none, since its priority decides.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    download(nginx.url("/qa.bin"), 3, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    download(nginx.url("/qb.bin"), 4, 5);
    download(nginx.url("/p1.bin"), 5, 1);
    gate.open();
    for (intptr_t tag = 1; tag <= 5; ++tag) ASSERT_TRUE(outcomes.wait(tag)) << tag;
    // One GET for the first file, which has a given size, and a HEAD and a GET for each of the
    // four others make 9.
    ASSERT_TRUE(nginx.waitForAccessLog(9, 5000));
    // nginx numbers connections in the order it accepts them, so a smaller number means an earlier
    // start. Unless there is exactly one HEAD for the name, the result is -1.
    auto headConnection = [&](const std::string& name) {
        std::vector<AccessEntry> heads = requests("HEAD /" + name);
        return heads.size() == 1 ? heads[0].connection : -1;
    };
    long p1 = headConnection("p1.bin"), qb = headConnection("qb.bin"), qa = headConnection("qa.bin"),
         p5 = headConnection("p5.bin");
    EXPECT_LT(p1, qb);
    EXPECT_LT(qb, qa);
    EXPECT_LT(qa, p5);
}

TEST_F(FileDownloaderTest, ABackgroundTaskWaitsWhileAnotherTaskRuns) {
    std::string slow = randomFile("big.bin", 1000000);
    std::string background = randomFile("bg.bin", 300000, 90);
    download(nginx.url("/slow/big.bin"), 1);
    // The ordinary task must be running before the background one is created, or there would be
    // nothing to wait for.
    ASSERT_TRUE(waitUntil([&] { return downloader->getConnectionCount() > 0; }, 10000));
    EXPECT_EQ(downloader->getActiveTaskCount(), 1);
    FileDownloader::TaskId idle = download(nginx.url("/bg.bin"), 2, 90);
    EXPECT_EQ(downloader->getActiveTaskCount(), 1);  // background tasks are not counted
    EXPECT_EQ(downloader->getIdleTaskCount(), 1);
    // The background task is put on hold by the downloader, with no suspendTask() here, and it
    // also goes on by itself once the other has ended.
    ASSERT_TRUE(waitUntil([&] { return downloader->getSuspendTaskCount() == 1; }, 10000));
    expectFile(1, slow);
    expectFile(2, background);
    // The order is the number of outcomes recorded before, so the larger one came later.
    EXPECT_GT(outcomes.outcome(2).order, outcomes.outcome(1).order);
    EXPECT_TRUE(log.contains("FileDownloadTask::OnHead:任务（TaskID:" + std::to_string(idle) + " URL:"));
    EXPECT_TRUE(waitUntil([&] { return downloader->getIdleTaskCount() == 0; }, 5000));
}

TEST_F(FileDownloaderTest, ABackgroundTaskResumedWithALowerPriorityIsCountedUntilItEnds) {
    std::string bytes = randomFile("bg.bin", 300000);
    // Priority 90 keeps the task out of the active count. The slow path leaves time to resume it
    // before it ends.
    FileDownloader::TaskId id = download(nginx.url("/slow/bg.bin"), 1, 90);
    EXPECT_EQ(downloader->getActiveTaskCount(), 0);
    // Going from 90 to 5 moves the task into the active count, so its end must take off exactly
    // the one that was added here.
    downloader->resumeTask(id, 5);
    EXPECT_EQ(downloader->getActiveTaskCount(), 1);
    expectFile(1, bytes);
    EXPECT_TRUE(waitUntil([&] { return downloader->getNormalTaskCount() == 0; }, 5000));
    EXPECT_EQ(downloader->getActiveTaskCount(), 0);  // never below 0
}

// By block index the two hosts take turns: blocks 0, 1 and 2 go to hosts 1, 2 and 1. With a
// default host the HEAD and the blocks all go there. With a random host only the membership in the
// pair can be checked.
TEST_F(FileDownloaderTest, HostChoiceModes) {
    std::string bytes = randomFile("hosts.bin", 400000);  // three blocks
    struct Case {
        int mode;
        bool secondForDefault;
        // Expected port of the HEAD and of blocks 0, 1, 2 (1: first port, 2: second, 0: either).
        int head, blocks[3];
    } cases[] = {
        {FileDownloader::kHostByBlockIndex, false, 1, {1, 2, 1}},
        {FileDownloader::kDefaultHost, true, 2, {2, 2, 2}},
        {FileDownloader::kRandomHost, false, 0, {0, 0, 0}},
    };
    const std::string blockRanges[] = {"bytes=0-127999", "bytes=128000-255999", "bytes=256000-399999"};
    intptr_t tag = 0;
    for (const Case& c : cases) {
        // The case before waited for its four entries, so none of them can appear after this mark
        // and be taken for this case's.
        size_t from = nginx.accessLog().size();
        downloader.reset(new FileDownloader);
        downloader->setSourceHosts({nginx.origin(), nginx.origin2()});
        downloader->setHostChoiceMode(c.mode);
        if (c.secondForDefault) downloader->setDefaultHost(nginx.origin2());
        // The address has no host, so the downloader has to put in one of the source hosts.
        download("\\hosts.bin", ++tag);  // backslashes become slashes
        expectFile(tag, bytes);
        // One HEAD and three blocks.
        ASSERT_TRUE(nginx.waitForAccessLog(from + 4, 5000));
        auto portOf = [&](int which) { return which == 1 ? nginx.port() : nginx.port2(); };
        std::vector<AccessEntry> heads = requests("HEAD /hosts.bin HTTP/1.1", from);
        ASSERT_EQ(heads.size(), 1u) << c.mode;
        if (c.head) EXPECT_EQ(heads[0].port, portOf(c.head)) << c.mode;
        std::vector<AccessEntry> gets = requests("GET /hosts.bin HTTP/1.1", from);
        ASSERT_EQ(gets.size(), 3u) << c.mode;
        for (int b = 0; b < 3; ++b) {
            auto it = std::find_if(gets.begin(), gets.end(), [&](const AccessEntry& e) { return e.range == blockRanges[b]; });
            ASSERT_NE(it, gets.end()) << c.mode << " " << b;
            if (c.blocks[b])
                EXPECT_EQ(it->port, portOf(c.blocks[b])) << c.mode << " block " << b;
            else
                EXPECT_TRUE(it->port == nginx.port() || it->port == nginx.port2());
        }
    }
}

// The given size leaves out the HEAD, and 100000 bytes are less than one block, so the six
// requests are the tries of a single block.
TEST_F(FileDownloaderTest, AMidBodyCloseIsRetriedUntilTheReconnectsAreUsedUp) {
    HttpFaultPeer peer;
    download(peer.url(HttpFaultPeer::rawPath("midclose", 100000)), 1, 5, buffer(100000), 0, 100000);
    ASSERT_TRUE(outcomes.wait(1)) << log.all();
    EXPECT_EQ(outcomes.kind(1), "failed");
    EXPECT_TRUE(peer.waitForRequests("GET /raw/midclose/100000", 6, 5000));
    EXPECT_EQ(peer.requestCount("GET /raw/midclose/100000"), 6u);  // the first try and five reconnects
    // The reconnects are numbered from 0 in the log, so five of them are 0 to 4.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(log.contains("）尝试第（" + std::to_string(i) + "）次重新连接")) << i;
    EXPECT_TRUE(log.contains("FileBlock::OnConnectClose:文件（"));
    EXPECT_TRUE(log.contains("）重连次数超过最大限制，连接请求失败"));
}

// A HEAD has the same allowance as a block: one try and five reconnects. Without a length there is
// nothing to split, so the task itself fails and no block is involved.
TEST_F(FileDownloaderTest, AHeadWithoutAUsableLengthIsRetriedThenFails) {
    HttpFaultPeer peer;
    download(peer.url(HttpFaultPeer::rawPath("oneshot", 0)), 1);
    ASSERT_TRUE(outcomes.wait(1)) << log.all();
    EXPECT_EQ(outcomes.kind(1), "failed");
    EXPECT_TRUE(peer.waitForRequests("HEAD /raw/oneshot/0", 6, 5000));
    EXPECT_EQ(peer.requestCount("HEAD /raw/oneshot/0"), 6u);
    EXPECT_TRUE(log.contains("FileDownloadTask::OnHead:请求的文件长度小于等于0,文件名为:TaskID:"));
    EXPECT_TRUE(log.contains("FileDownloadTask::OnConnectClose:文件（"));
}
