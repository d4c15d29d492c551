// The pure rules of the blocks: splitting, range texts, the Content-Range check, where a
// redirect goes, host choice and source URLs, and the order of tasks.

#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/URI.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/FileBlock.h"
#include "net/FileBlockSet.h"
#include "net/FileDownloadTask.h"
#include "net/FileDownloader.h"
#include "net/RateLimiter.h"
#include "net/RedirectLocation.h"

namespace {

std::string ranges(const std::vector<FileBlockSet::Range>& blocks) {
    std::string out;
    for (const FileBlockSet::Range& r : blocks) out += std::to_string(r.start) + "-" + std::to_string(r.end) + " ";
    return out;
}

Poco::Net::HTTPResponse response(int status, const std::vector<std::pair<std::string, std::string>>& headers) {
    Poco::Net::HTTPResponse r(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
    for (const auto& h : headers) r.set(h.first, h.second);
    return r;
}

}  // namespace

TEST(FileBlockSetTest, SplittingIntoBlocks) {
    struct Case {
        uint64_t start, length, minSize;
        uint32_t maxCount;
        std::string blocks;
    } cases[] = {
        {0, 1000000, 128000, 0,
         "0-128000 128000-256000 256000-384000 384000-512000 512000-640000 640000-768000 768000-1000000 "},
        {0, 1000000, 128000, 2, "0-500000 500000-1000000 "},
        {0, 1000000, 128000, 7, "0-128000 128000-256000 256000-384000 384000-512000 512000-640000 640000-768000 "
                                "768000-1000000 "},  // the maximum is not below the count
        {0, 100, 128000, 0, "0-100 "},
        {0, 128000, 128000, 0, "0-128000 "},
        {0, 255999, 128000, 0, "0-255999 "},  // the last block runs to the end
        {500000, 300000, 128000, 0, "500000-628000 628000-800000 "},
        {5000000000ull, 256000, 128000, 0, "5000000000-5000128000 5000128000-5000256000 "},  // 64-bit offsets
    };
    for (const Case& c : cases)
        EXPECT_EQ(ranges(FileBlockSet::splitRanges(c.start, c.length, c.minSize, c.maxCount)), c.blocks)
            << c.start << " " << c.length << " " << c.maxCount;
}

TEST(FileBlockTest, RangeTextsAndContentRangeChecks) {
    EXPECT_EQ(FileBlock::rangeText(0, 128000), "bytes=0-127999");
    EXPECT_EQ(FileBlock::rangeText(768000, 1000000), "bytes=768000-999999");
    EXPECT_EQ(FileBlock::rangeText(5000000000ull, 5000000001ull), "bytes=5000000000-5000000000");

    struct Case {
        uint64_t current, end;
        std::vector<std::pair<std::string, std::string>> headers;
        FileBlock::RangeCheck expected;
    } cases[] = {
        {0, 128000, {{"Content-Range", "bytes 0-127999/1000000"}}, FileBlock::kRangeMatches},
        {0, 128000, {{"Content-Range", "bytes 0-127998/1000000"}}, FileBlock::kRangeMismatch},
        {0, 128000, {{"Content-Range", "bytes 1-127999/1000000"}}, FileBlock::kRangeMismatch},
        {100, 200, {{"Content-Range", "bytes  100-199/*"}}, FileBlock::kRangeMatches},  // empty pieces dropped
        {100, 200, {{"Content-Range", "bytes */1000"}}, FileBlock::kRangeMismatch},
        {100, 200, {{"Content-Range", "bytes"}}, FileBlock::kRangeMismatch},
        {100, 200, {{"Content-Range", "bytes x-199/1000"}}, FileBlock::kRangeMismatch},
        {100, 200, {{"Content-Range", "bytes 100-199-300/1000"}}, FileBlock::kRangeMismatch},
        {0, 100, {{"Content-Length", "100"}}, FileBlock::kRangeMatches},  // whole file from 0
        {0, 100, {{"Content-Length", "99"}}, FileBlock::kRangeMissing},
        {0, 100, {}, FileBlock::kRangeMissing},
        {0, 100, {{"Content-Length", "100x"}}, FileBlock::kRangeMissing},  // no number: no length
        // A whole-file answer for a block past 0 would land the file's first bytes there.
        {128000, 128100, {{"Content-Length", "100"}}, FileBlock::kRangeMissing},
    };
    for (const Case& c : cases) {
        Poco::Net::HTTPResponse r = response(206, c.headers);
        EXPECT_EQ(FileBlock::matchContentRange(r, c.current, c.end), c.expected)
            << c.current << "-" << c.end << " " << (c.headers.empty() ? "" : c.headers[0].second);
    }
    std::string start, end;
    FileBlock::matchContentRange(response(206, {{"Content-Range", "bytes 7-9/10"}}), 0, 10, &start, &end);
    EXPECT_EQ(start + "," + end, "7,9");
}

TEST(FileBlockTest, WhereARedirectGoes) {
    struct Case {
        const char* uri;
        const char* location;
        const char* result;
    } cases[] = {
        {"http://h/f/a.bin", "http://m:8081", "http://m:8081/f/a.bin"},  // scheme and host only: path kept
        {"http://h/f/a.bin?v=2", "http://m", "http://m/f/a.bin?v=2"},
        {"http://h/f/a.bin", "http://m/g/b.bin", "http://m/g/b.bin"},
        {"http://h/f/a.bin", "/other", "http://h/other"},
        {"http://h/f/a.bin", "b.bin", "http://h/f/b.bin"},
        {"http://h/f/a.bin", "?q=1", "http://h/f/a.bin?q=1"},
        {"http://h/f/a.bin", "", "http://h/f/a.bin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyRedirectLocation(Poco::URI(c.uri), c.location).toString(), c.result) << c.location;
    EXPECT_EQ(requestTarget(Poco::URI("http://h")), "/");
    EXPECT_EQ(requestTarget(Poco::URI("http://h/a?b=c")), "/a?b=c");
}

TEST(FileBlockTest, ResponseStatusAnalysis) {
    Poco::URI uri("http://h/f/a.bin");
    for (int status : {200, 206, 304}) EXPECT_NO_THROW(analysisResponseStatus(status, response(status, {}), uri));
    try {
        analysisResponseStatus(301, response(301, {{"Location", "/moved.bin"}}), uri);
        FAIL();
    } catch (const Poco::Net::HTTPException& e) {
        EXPECT_NE(e.displayText().find("http://h/moved.bin"), std::string::npos) << e.displayText();
    }
    EXPECT_THROW(analysisResponseStatus(404, response(404, {}), uri), Poco::Net::HTTPException);
}

class DownloaderRulesTest : public ::testing::Test {
protected:
    RateLimiter limiter;
    FileDownloader downloader;
};

TEST_F(DownloaderRulesTest, SourceHostsAndUrls) {
    EXPECT_EQ(downloader.getSourceHost(0), "");  // no hosts: paths are whole URLs
    downloader.setSourceHosts({"http://a", "http://b"});
    std::string byIndex;
    for (int i = 0; i < 4; ++i) byIndex += downloader.getSourceHost(i) + " ";
    EXPECT_EQ(byIndex, "http://a http://b http://a http://a ");
    downloader.setHostChoiceMode(FileDownloader::kDefaultHost);
    downloader.setDefaultHost("http://d");
    EXPECT_EQ(downloader.getSourceHost(1), "http://d");
    downloader.setHostChoiceMode(FileDownloader::kRandomHost);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) seen.insert(downloader.getSourceHost(0));
    EXPECT_EQ(seen, (std::set<std::string>{"http://a", "http://b"}));
    downloader.setHostChoiceMode(7);
    EXPECT_EQ(downloader.getSourceHost(1), "http://a");
    EXPECT_EQ(FileDownloader::getSourceUrl("http://a", "\\f\\a.bin"), "http://a/f/a.bin");
    EXPECT_EQ(downloader.getNumUrl(), 2);
    EXPECT_EQ(downloader.getMinBlockSize(), 128000u);
    downloader.setMinBlockSize(0);  // refused
    EXPECT_EQ(downloader.getMinBlockSize(), 128000u);
    EXPECT_EQ(FileDownloader::BREAK_POINT_DOWNLOAD_PATH, "FileProgress");
}

TEST_F(DownloaderRulesTest, LowerPrioritiesFirstAndNewerTasksFirstAmongEquals) {
    MemoryDataStreamPtr none;
    FileDownloadTask five(&downloader, 1, "/5", none, nullptr, nullptr, 5, 0, 0);
    FileDownloadTask one(&downloader, 2, "/1", none, nullptr, nullptr, 1, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    FileDownloadTask laterFive(&downloader, 3, "/5b", none, nullptr, nullptr, 5, 0, 0);
    EXPECT_TRUE(sortByPriority(&one, &five));
    EXPECT_FALSE(sortByPriority(&five, &one));
    EXPECT_TRUE(sortByPriority(&laterFive, &five));
    EXPECT_FALSE(sortByPriority(&five, &laterFive));
    EXPECT_FALSE(sortByPriority(&five, &five));
    EXPECT_EQ(five.getDescription(), "TaskID:1 URL:/5 StartPos:0 DataSize:0");
    FileDownloadTask secret(&downloader, 4, "http://h/f?token=abc", none, nullptr, nullptr, 5, 7, 9);
    EXPECT_EQ(secret.getDescription(), "TaskID:4 URL:http://h/f?<redacted> StartPos:7 DataSize:9");
}

TEST(FileDownloaderOrderTest, TheRateLimiterMustExistFirst) {
    EXPECT_THROW(FileDownloader downloader, Poco::AssertionViolationException);
}
