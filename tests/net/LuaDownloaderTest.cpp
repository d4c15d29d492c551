// The Lua class Downloader of the script engine's own downloader, against nginx and the
// python fault server, driven by a frame pump.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "net/Downloader.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "tests/support/HttpFaultPeer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptEngineFixture.h"

namespace {

// Tests start tasks from Lua and pump frames until the handlers have added their entries to the
// Lua table results. nginx serves plain files; the fault peer serves the slow, echoing and very
// large ones.
class LuaDownloaderTest : public testsupport::ScriptEngineFixture {
protected:
    // The base SetUp comes first because run() needs the script engine. record(name) returns a
    // handler that tags its entry with the name, as tasks may finish in another order than they
    // were started. An empty string from run() means the script raised no error.
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        bytes = nginx.addPatternFile("file.bin", 3000);
        ASSERT_EQ(run("results = {} d = Downloader:defaultDownloader() d:setOption('VERBOSE', '0') "
                      "function record(name) return function(r, v) results[#results + 1] = {name = name, r = r, v = v} end end"),
                  "");
    }

    // Tests the condition before the first frame, so one that already holds costs no update. It
    // must evaluate to the text "true"; other values Lua treats as true do not count. The deadline
    // runs on real time, while each round moves the scheduler on by 1/60 second after which about
    // 2 ms are slept.
    bool pumpUntil(const std::string& condition, int timeoutMs = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (eval(condition) != "true") {
            if (std::chrono::steady_clock::now() > end) return false;
            engine::Director::getInstance()->getScheduler()->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Nothing is escaped, so the text must not contain a single quote, a backslash or a line
    // break.
    std::string quoted(const std::string& text) { return "'" + text + "'"; }

    testsupport::NginxServer nginx;
    testsupport::HttpFaultPeer peer;
    // What file.bin holds, kept to compare with the body a handler gets.
    std::vector<uint8_t> bytes;
};

}  // namespace

TEST_F(LuaDownloaderTest, TasksCallTheirHandlerOnce) {
    // After the handler come the spare value 7, start 1000 and size 24. The retry count is 0 so
    // that the missing file is reported at once.
    ASSERT_EQ(run("id, url = d:createTask(" + quoted(nginx.url("/file.bin")) + ", record('whole')) "
                  "range = d:createTask(" + quoted(nginx.url("/file.bin")) + ", record('range'), 7, 1000, 24) "
                  "d:setOption('MAXRETRYCOUNT', '0') "
                  "d:createTask(" + quoted(nginx.url("/missing")) + ", record('missing'))"),
              "");
    // createTask returns two values: the id as a Poco::Int64 object, which cancelTask needs, and
    // the address.
    EXPECT_EQ(eval("tolua.type(id) .. ' ' .. url"), "Poco::Int64 " + nginx.url("/file.bin"));
    ASSERT_TRUE(pumpUntil("#results == 3"));
    // If one handler had been called twice, three entries would leave a name without an entry and
    // a check below would fail.
    ASSERT_EQ(run("byName = {} for _, r in ipairs(results) do byName[r.name] = r end"), "");
    EXPECT_EQ(eval("byName.whole.r .. ' ' .. #byName.whole.v"), "successed 3000");
    std::string whole(bytes.begin(), bytes.end());
    // Read through the C interface with an explicit length, since the body is binary and may
    // contain zero bytes. The copy into a std::string is made before the stack is cleared.
    lua_getglobal(L, "byName");
    lua_getfield(L, -1, "whole");
    lua_getfield(L, -1, "v");
    size_t n = 0;
    const char* v = lua_tolstring(L, -1, &n);
    EXPECT_EQ(std::string(v, n), whole);
    lua_settop(L, 0);
    EXPECT_EQ(eval("byName.range.r .. ' ' .. #byName.range.v"), "successed 24");
    // On failure the handler gets a number in place of the body.
    EXPECT_EQ(eval("byName.missing.r .. ' ' .. byName.missing.v"), "failed 0");
}

// The post finishes while the slow download is still running; cancelling that one must keep its
// handler silent for good.
TEST_F(LuaDownloaderTest, CancelledTaskAndPostForm) {
    ASSERT_EQ(run("slow = d:createTask(" + quoted(peer.url("/slow/300")) + ", record('slow')) "
                  "d:createPostTask(" + quoted(peer.url("/echo")) + ", {player = 'one', level = 3}, record('post'))"),
              "");
    ASSERT_TRUE(pumpUntil("#results == 1"));
    ASSERT_EQ(run("d:cancelTask(slow)"), "");
    EXPECT_EQ(eval("results[1].name .. ' ' .. results[1].r"), "post successed");
    // The last argument of find switches patterns off, so the text is searched for literally. The
    // doubled backslashes leave the escapes for Lua to resolve.
    EXPECT_EQ(eval("results[1].v:find('name=\"player\"\\r\\n\\r\\none', 1, true) ~= nil"), "true");
    // The number 3 in the form table is sent as the text "3".
    EXPECT_EQ(eval("results[1].v:find('name=\"level\"\\r\\n\\r\\n3', 1, true) ~= nil"), "true");
    EXPECT_EQ(eval("results[1].v:find('Expect', 1, true) == nil"), "true");
    // A condition that never holds pumps for the full 500 ms, time enough for a handler that was
    // not really cancelled to show up.
    pumpUntil("false", 500);
    EXPECT_EQ(eval("#results"), "1");
}

TEST_F(LuaDownloaderTest, ArgumentAndOptionErrors) {
    // setOption returns more than one value; select picks the second, the option as it is now set.
    EXPECT_EQ(eval("select(2, d:setOption('USERAGENT', 'agent'))"), "agent");
    std::string bad = run("d:setOption('MAXCONNECTS', 'lots')");
    EXPECT_NE(bad.find("exception in function 'setOption'"), std::string::npos) << bad;
    // With the colon the object itself is argument 1, so the address is number 2 and the handler
    // number 3.
    EXPECT_EQ(error("d:createTask({}, record('x'))"),
              "error in function 'createTask'.\n     argument #2 is 'table'; 'string' expected.\n");
    EXPECT_EQ(error("d:createTask('http://127.0.0.1/', 'no function')"),
              "error in function 'createTask'.\n     argument #3 is 'string'; '[not function]' expected.\n");
    // A plain number is no task id, even a whole one: the Int64 object from createTask is
    // required.
    EXPECT_EQ(error("d:cancelTask(5)"),
              "error in function 'cancelTask'.\n     argument #2 is 'number'; 'Poco::Int64' expected.\n");
    // Called with a dot and a bare table in place of the downloader, the method must refuse before
    // it looks at the other arguments.
    EXPECT_EQ(error("Downloader.createTask({}, 'http://127.0.0.1/', record('x'))").find("error in function 'createTask'"),
              0u);
}

// 3000000000 is above 2147483647 and would turn negative in a signed 32-bit number.
TEST_F(LuaDownloaderTest, PositionsPast32BitsReachTheServerWhole) {
    ASSERT_EQ(run("d:setOption('MAXRETRYCOUNT', '0') "
                  "d:createTask(" + quoted(peer.url("/virtual/4000000000")) + ", record('far'), 0, 3e9, 100)"),
              "");
    ASSERT_TRUE(pumpUntil("#results == 1"));
    // Both ends of a range are included, so 100 bytes from 3000000000 end at 3000000099. This
    // check is needed beside the content, whose pattern repeats every 256 bytes and would hide a
    // start that is wrong by a multiple of that.
    EXPECT_EQ(peer.rangeOf("GET /virtual/4000000000", 5000), "bytes=3000000000-3000000099");
    EXPECT_EQ(eval("results[1].r .. ' ' .. #results[1].v"), "successed 100");
    std::string expected(100, '\0');
    // The byte at position p is (p * 7 + 3) modulo 256. The start is a multiple of 256, so the
    // expected bytes begin 3, 10, 17.
    for (uint64_t i = 0; i < 100; ++i) expected[i] = static_cast<char>(((3000000000ull + i) * 7 + 3) & 0xFF);
    lua_getglobal(L, "results");
    lua_rawgeti(L, -1, 1);
    lua_getfield(L, -1, "v");
    size_t n = 0;
    const char* v = lua_tolstring(L, -1, &n);
    EXPECT_EQ(std::string(v, n), expected);
    lua_settop(L, 0);
}

// Here the object is not counted: address 1, handler 2, spare 3, start 4, size 5. 2^53 + 2 is the
// next number a double can hold above the limit, as 2^53 + 1 would round to the limit itself. 1/0
// is infinity and 0/0 is not a number.
TEST_F(LuaDownloaderTest, PositionsThatAreNoWholeNumberUpTo2To53AreArgumentErrors) {
    struct Case {
        const char* arguments;  // spare, startPos, dataSize
        int argument;           // as the method call counts it
    } cases[] = {
        {"0, -1, 10", 4},
        {"0, 0, -100", 5},
        {"0, 1.5, 10", 4},
        {"0, 0, 2^53 + 2", 5},
        {"0, 1/0, 10", 4},
        {"0, 0, 0/0", 5},
    };
    // The default downloader is shared, so the count is compared with its value before the loop. A
    // refused call must not leave a task behind.
    size_t tasks = Downloader::defaultDownloader()->taskCount();
    for (const Case& c : cases) {
        EXPECT_EQ(error("d:createTask('http://127.0.0.1/', record('x'), " + std::string(c.arguments) + ")"),
                  "bad argument #" + std::to_string(c.argument) +
                      " to 'createTask' (a whole number from 0 to 2^53 expected)")
            << c.arguments;
    }
    EXPECT_EQ(Downloader::defaultDownloader()->taskCount(), tasks);
    // The largest exact position is taken.
    EXPECT_EQ(run("edge = d:createTask('http://127.0.0.1:1/', record('edge'), 0, 2^53 - 100, 100)"), "");
    // Start and size add up to exactly 2^53, so the end of the range also stays within the limit.
    EXPECT_EQ(Downloader::defaultDownloader()->taskCount(), tasks + 1);
    // Takes the task out of the shared downloader again before the test ends.
    EXPECT_EQ(run("d:cancelTask(edge)"), "");
}
