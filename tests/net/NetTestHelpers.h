#pragma once
// What the network tests share: a script bridge that records handler calls, a recorder of
// log lines (logged from any thread) and a frame pump that runs the engine's scheduler.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/NetStream.h"
#include "net/ScriptHandlerBridge.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"

namespace nettest {

// One handler call as the script would have seen it; stream arguments are copied (their
// unread bytes) during the call, since they live only that long.
struct HandlerCall {
    int handler = 0;
    std::vector<int64_t> integers;
    std::vector<std::string> strings;
    std::vector<std::string> streams;
    unsigned frame = 0;
};

class RecordingBridge : public ScriptHandlerBridge {
public:
    RecordingBridge() { install(this); }
    ~RecordingBridge() override { install(nullptr); }

    // Handlers that resolve; any other id does not.
    std::vector<int> functions;
    std::vector<HandlerCall> calls;
    std::vector<int> released;
    unsigned frame = 0;
    std::function<void(const HandlerCall&)> onCall;

    bool call(lua_State*, int handler, const std::vector<Arg>& args) override {
        bool known = false;
        for (int f : functions) known = known || f == handler;
        if (!known) return false;
        HandlerCall c;
        c.handler = handler;
        c.frame = frame;
        for (const Arg& a : args) {
            if (a.type == Arg::Integer) c.integers.push_back(a.integer);
            if (a.type == Arg::String) c.strings.emplace_back(a.bytes, a.size);
            if (a.type == Arg::Pointer) {
                auto* s = static_cast<NetStream*>(a.pointer);
                const MemoryDataStream& m = *s->stream();
                c.streams.emplace_back(reinterpret_cast<const char*>(m.readCursor()), m.readable());
            }
        }
        calls.push_back(c);
        if (onCall) onCall(calls.back());
        return true;
    }
    void release(lua_State*, int handler) override { released.push_back(handler); }

    std::vector<HandlerCall> callsOf(int handler) const {
        std::vector<HandlerCall> out;
        for (const HandlerCall& c : calls)
            if (c.handler == handler) out.push_back(c);
        return out;
    }
};

class LogRecorder {
public:
    LogRecorder() {
        m_id = engine::addLogListener([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~LogRecorder() { engine::removeLogListener(m_id); }

    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    size_t count(const std::string& part) { return matching(part).size(); }
    bool contains(const std::string& part) { return count(part) > 0; }
    std::vector<std::string> matching(const std::string& part) {
        std::vector<std::string> out;
        for (const std::string& line : lines())
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }
    std::string all() {
        std::string out;
        for (const std::string& line : lines()) out += line + "\n";
        return out;
    }

private:
    int m_id;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The process's resident memory (VmRSS of /proc/self/status) in kB; 0 when unknown.
inline long residentKilobytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
    std::fclose(status);
    return kb;
}

// Runs one frame of the engine's scheduler.
inline void runFrame(RecordingBridge* bridge = nullptr) {
    if (bridge) ++bridge->frame;
    engine::Director::getInstance()->getScheduler()->update(1.0f / 60);
}

// Runs frames (about 2 ms apart) until done() holds; false after timeoutMs.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs,
                      RecordingBridge* bridge = nullptr) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runFrame(bridge);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline void pumpFor(int ms, RecordingBridge* bridge = nullptr) {
    pumpUntil([] { return false; }, ms, bridge);
}

}  // namespace nettest
