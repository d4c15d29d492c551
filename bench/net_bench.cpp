// The message client and the downloader on loopback, each iteration timing ours and the
// reference back to back in the same run; "ratio" is ours / reference by time (below 1 is
// faster).
//
//   NetClientBulk     64 MiB in 16 KiB messages to the python echo peer and back, next to a
//                     plain blocking-socket client (a writer and a reader thread)
//   NetClientLatency  the round trip of one 32-byte message (the reactor sleeps 10 ms
//                     between passes, which bounds it), next to a blocking write and read
//   Downloader        a 64 MiB file from nginx, frames run as fast as the loop goes, next
//                     to `curl -s -o /dev/null` of the same URL
//   Downloader60fps   the same with one update every 16.7 ms, as the game's frames run it
//                     (each update reads at most what the transfer library takes in one
//                     call: about a hundred reads of BUFFERSIZE bytes)
//   FileDownloader/N  a 256 MiB file from nginx by the multi-block downloader in N range
//                     blocks (HEAD, then N parallel GETs), next to `curl -s -o /dev/null`
//                     of the same URL
//
// "fresh_fill_ms" is the time to fill a new buffer of the file's size once, in the same
// run: the downloader receives into one, curl -o /dev/null never touches new memory, and
// on machines where fresh pages are expensive that alone sets the ratio's floor.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Downloader.h"
#include "net/FileDownloader.h"
#include "net/FrameChecksum.h"
#include "net/NetClient.h"
#include "net/NetFileCallback.h"
#include "net/NetSystem.h"
#include "net/RateLimiter.h"
#include "net/ScriptHandlerBridge.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"
#include "tests/support/FramePeer.h"
#include "tests/support/Files.h"
#include "tests/support/NginxServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBulkBytes = 64u * 1024 * 1024;
constexpr size_t kMessageBytes = 16u * 1024;
constexpr size_t kFileBytes = 64u * 1024 * 1024;
constexpr size_t kBlockFileBytes = 256u * 1024 * 1024;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void runFrame() { engine::Director::getInstance()->getScheduler()->update(1.0f / 60); }

// Counts what the scripts would receive; a download's body is copied once, as the Lua
// string it would become.
class CountingBridge : public ScriptHandlerBridge {
public:
    CountingBridge() { install(this); }
    ~CountingBridge() override { install(nullptr); }
    bool call(lua_State*, int, const std::vector<Arg>& args) override {
        ++calls;
        for (const Arg& a : args) {
            if (a.type == Arg::Pointer) bytes += static_cast<NetStream*>(a.pointer)->stream()->readable();
            if (a.type == Arg::String && a.size > 16) lastBody.assign(a.bytes, a.size);
        }
        return true;
    }
    void release(lua_State*, int) override {}
    size_t calls = 0;
    size_t bytes = 0;
    std::string lastBody;
};

// --- the message client ---

struct EchoFixture {
    EchoFixture() : peer(options()) {
        client = new NetClient(system.getReactor(), 2, 1, nullptr);
        client->start("127.0.0.1", peer.port());
        while (client->reportedState() != NetClient::kConnected) {
            runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~EchoFixture() {
        client->shutdown();
        client->destory();
        client->release();
        system.shutdown();
    }
    static testsupport::FramePeer::Options options() {
        testsupport::FramePeer::Options o;
        o.checksum = false;  // python would spend seconds on 64 MiB
        return o;
    }
    CountingBridge bridge;
    testsupport::FramePeer peer;
    NetSystem system;
    NetClient* client;
};

EchoFixture& echo() {
    static EchoFixture fixture;
    return fixture;
}

std::string clientFrame(uint8_t main, uint8_t sub, const std::string& body) {
    std::string f(NetClient::kClientHeaderSize, '\0');
    int32_t magic = NetClient::kMagic;
    uint32_t length = static_cast<uint32_t>(body.size() + 6);
    uint32_t check = cacleHashCode(body.data(), static_cast<uint32_t>(body.size()));
    std::memcpy(&f[0], &magic, 4);
    std::memcpy(&f[4], &length, 4);
    f[8] = static_cast<char>(main);
    f[9] = static_cast<char>(sub);
    std::memcpy(&f[10], &check, 4);
    return f + body;
}

// A plain blocking client of the same peer.
class BlockingClient {
public:
    explicit BlockingClient(uint16_t port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) m_fd = -1;
    }
    ~BlockingClient() {
        if (m_fd >= 0) close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    bool writeAll(const char* p, size_t n) {
        while (n) {
            ssize_t w = send(m_fd, p, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            p += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }
    bool readAll(char* p, size_t n) {
        while (n) {
            ssize_t r = recv(m_fd, p, n, 0);
            if (r <= 0) return false;
            p += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    // One server frame; returns its body length or -1.
    long readFrame(std::vector<char>& body) {
        char header[NetClient::kServerHeaderSize];
        if (!readAll(header, sizeof header)) return -1;
        uint32_t length;
        std::memcpy(&length, header + 4, 4);
        body.resize(length - 4);
        if (!body.empty() && !readAll(body.data(), body.size())) return -1;
        return static_cast<long>(body.size());
    }

private:
    int m_fd = -1;
};

double ourBulk(EchoFixture& f, const std::string& message, size_t count) {
    size_t before = f.bridge.calls;
    Clock::time_point start = Clock::now();
    for (size_t i = 0; i < count; ++i) {
        NetStream s(static_cast<uint32_t>(message.size()), NetStream::kLittleEndian);
        s.writeData(message.data(), static_cast<uint32_t>(message.size()));
        f.client->send(MsgCode(testsupport::FramePeer::kEcho, 0), &s);
    }
    while (f.bridge.calls - before < count) runFrame();
    return secondsSince(start);
}

double blockingBulk(uint16_t port, const std::string& message, size_t count) {
    BlockingClient c(port);
    if (!c.ok()) return 0;
    Clock::time_point start = Clock::now();
    std::thread writer([&] {
        for (size_t i = 0; i < count; ++i) {
            // The frame is built (and checksummed) per message, as the client does.
            std::string f = clientFrame(testsupport::FramePeer::kEcho, 0, message);
            if (!c.writeAll(f.data(), f.size())) return;
        }
    });
    std::vector<char> body;
    for (size_t i = 0; i < count; ++i)
        if (c.readFrame(body) < 0) break;
    writer.join();
    return secondsSince(start);
}

void BM_NetClientBulk(benchmark::State& state) {
    EchoFixture& f = echo();
    std::string message(kMessageBytes, '\0');
    for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>(i * 31);
    size_t count = kBulkBytes / kMessageBytes;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        double t = ourBulk(f, message, count);
        state.SetIterationTime(t);
        ours += t;
        reference += blockingBulk(f.peer.port(), message, count);
    }
    double mib = static_cast<double>(kBulkBytes) / (1024 * 1024) * static_cast<double>(state.iterations());
    state.counters["MiB/s"] = mib / ours;
    state.counters["ref_MiB/s"] = mib / reference;
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_NetClientBulk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NetClientLatency(benchmark::State& state) {
    EchoFixture& f = echo();
    std::string message(32, 'r');
    BlockingClient blocking(f.peer.port());
    std::string frame = clientFrame(testsupport::FramePeer::kEcho, 1, message);
    std::vector<char> body;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        size_t before = f.bridge.calls;
        Clock::time_point start = Clock::now();
        NetStream s(32, NetStream::kLittleEndian);
        s.writeData(message.data(), 32);
        f.client->send(MsgCode(testsupport::FramePeer::kEcho, 1), &s);
        while (f.bridge.calls == before) runFrame();
        double t = secondsSince(start);
        state.SetIterationTime(t);
        ours += t;

        start = Clock::now();
        blocking.writeAll(frame.data(), frame.size());
        blocking.readFrame(body);
        reference += secondsSince(start);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["rtt_ms"] = ours / n * 1000;
    state.counters["ref_rtt_ms"] = reference / n * 1000;
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_NetClientLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// --- the downloader ---

struct DownloadFixture {
    DownloadFixture() {
        nginx.addPatternFile("big.bin", kFileBytes);
        downloader = new Downloader;
        downloader->setOption("VERBOSE", "0");  // curl's side is not traced either
    }
    ~DownloadFixture() {
        downloader->shutdown();
        downloader->release();
    }
    CountingBridge bridge;
    testsupport::NginxServer nginx;
    Downloader* downloader;
};

DownloadFixture& download() {
    static DownloadFixture fixture;
    return fixture;
}

double ourDownload(DownloadFixture& f, double frameSeconds) {
    size_t before = f.bridge.calls;
    Clock::time_point start = Clock::now();
    f.downloader->createTask(f.nginx.url("/big.bin"), 1, 0, 0, 0);
    Clock::time_point nextFrame = start;
    while (f.bridge.calls == before) {
        if (frameSeconds > 0) {
            nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameSeconds));
            std::this_thread::sleep_until(nextFrame);
        }
        runFrame();
    }
    double t = secondsSince(start);
    if (f.bridge.lastBody.size() != kFileBytes) return -1;
    return t;
}

// What receiving into fresh memory costs here: a new buffer of the file's size written
// once (the downloaders receive into one; curl -o /dev/null never touches new memory).
double freshBufferFill(size_t bytes = kFileBytes) {
    Clock::time_point start = Clock::now();
    std::unique_ptr<char[]> block(new char[bytes]);
    std::memset(block.get(), 1, bytes);
    benchmark::DoNotOptimize(block.get());
    return secondsSince(start);
}

double curlDownload(const std::string& url) {
    Clock::time_point start = Clock::now();
    testsupport::runCommand("curl -s -o /dev/null '" + url + "'");
    return secondsSince(start);
}

double curlDownload(DownloadFixture& f) { return curlDownload(f.nginx.url("/big.bin")); }

void downloadBenchmark(benchmark::State& state, double frameSeconds) {
    DownloadFixture& f = download();
    double ours = 0, reference = 0, fill = 0;
    for (auto _ : state) {
        double t = ourDownload(f, frameSeconds);
        if (t < 0) {
            state.SkipWithError("the download failed");
            return;
        }
        state.SetIterationTime(t);
        ours += t;
        reference += curlDownload(f);
        fill += freshBufferFill();
    }
    double n = static_cast<double>(state.iterations());
    double mib = static_cast<double>(kFileBytes) / (1024 * 1024) * n;
    state.counters["MiB/s"] = mib / ours;
    state.counters["curl_MiB/s"] = mib / reference;
    state.counters["fresh_fill_ms"] = fill / n * 1000;
    state.counters["ratio"] = ours / reference;
}

void BM_Downloader(benchmark::State& state) { downloadBenchmark(state, 0); }
BENCHMARK(BM_Downloader)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Downloader60fps(benchmark::State& state) { downloadBenchmark(state, 1.0 / 60); }
BENCHMARK(BM_Downloader60fps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the multi-block downloader ---

class OutcomeWaiter : public NetFileCallback {
public:
    void OnDownloadSuccessed(const std::string&, void*, MemoryDataStreamPtr& data) override {
        finish(data->readable());
    }
    void OnDownloadFailed(const std::string&, void*) override { finish(0); }
    void OnDownloadCancel(const std::string&, void*) override { finish(0); }
    // The bytes of the last success (0 after a failure).
    size_t wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done; });
        m_done = false;
        return m_bytes;
    }

private:
    void finish(size_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bytes = bytes;
        m_done = true;
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    size_t m_bytes = 0;
};

struct BlockDownloadFixture {
    BlockDownloadFixture() { nginx.addPatternFile("big256.bin", kBlockFileBytes); }
    RateLimiter limiter;
    testsupport::NginxServer nginx;
};

BlockDownloadFixture& blockDownload() {
    static BlockDownloadFixture fixture;
    return fixture;
}

void BM_FileDownloader(benchmark::State& state) {
    BlockDownloadFixture& f = blockDownload();
    std::string url = f.nginx.url("/big256.bin");
    OutcomeWaiter waiter;
    double ours = 0, reference = 0, fill = 0;
    for (auto _ : state) {
        // A new downloader each time: no connection is kept from the run before.
        std::unique_ptr<FileDownloader> downloader(new FileDownloader);
        downloader->setMaxBlockCount(static_cast<uint32_t>(state.range(0)));
        Clock::time_point start = Clock::now();
        downloader->createTask(url, MemoryDataStreamPtr(new MemoryDataStream), &waiter, nullptr, 5);
        size_t bytes = waiter.wait();
        double t = secondsSince(start);
        downloader.reset();
        if (bytes != kBlockFileBytes) {
            state.SkipWithError("the download failed");
            return;
        }
        state.SetIterationTime(t);
        ours += t;
        reference += curlDownload(url);
        fill += freshBufferFill(kBlockFileBytes);
    }
    double n = static_cast<double>(state.iterations());
    double mib = static_cast<double>(kBlockFileBytes) / (1024 * 1024) * n;
    state.counters["MiB/s"] = mib / ours;
    state.counters["curl_MiB/s"] = mib / reference;
    state.counters["fresh_fill_ms"] = fill / n * 1000;
    state.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_FileDownloader)->Arg(1)->Arg(4)->Arg(8)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
