/*
 * Sends each message to standard error, to a ring that is written to a file in batches, and to the
 * registered listeners. One mutex guards the ring, the listener table and the id counter, and is
 * released before listeners run.
 */
#include "platform/engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "platform/engine/Platform.h"

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::string> ring;
    std::map<int, std::function<void(const std::string&)>> listeners;
    int nextListener = 1;
};

LogState& state() {
    static LogState* s = new LogState;  // lives for the process: threads may log at exit
    return *s;
}

// Called with the mutex held.
void writeRing(LogState& s) {
    if (s.ring.empty()) return;
    std::string dir = Platform::filesDir();
    std::string path = (dir.empty() ? std::string(".") : dir) + "/qmf.log";
    // Binary append keeps earlier output and writes the line ends exactly as given.
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        for (const std::string& line : s.ring) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fwrite("\r\n", 1, 2, f);
        }
        std::fclose(f);
    }
    // Cleared even if the file could not be opened, so the ring stays bounded.
    s.ring.clear();
}

}  // namespace

void printLogText(const char* text) {
    std::string message(text ? text : "");
    if (message.size() > kMaxLogLength) message.resize(kMaxLogLength);
    LogState& s = state();
    std::vector<std::function<void(const std::string&)>> listeners;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        std::fprintf(stderr, "D/gamecore: %s\n", message.c_str());
        s.ring.push_back(message);
        // The 128th message is stored first, so it goes out with its batch.
        if (s.ring.size() >= kLogRingSize) writeRing(s);
        // Copied so the calls happen outside the lock: std::mutex is not recursive, and a listener
        // may itself log or remove a listener.
        for (auto& entry : s.listeners) listeners.push_back(entry.second);
    }
    for (auto& listener : listeners) listener(message);
}

void printLog(const char* format, ...) {
    // One byte more than the limit, for the terminator; vsnprintf cuts longer text.
    char buffer[kMaxLogLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    printLogText(buffer);
}

int addLogListener(std::function<void(const std::string&)> listener) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Ids start at 1 and rise, so the map calls listeners in the order they were added.
    int id = s.nextListener++;
    s.listeners[id] = std::move(listener);
    return id;
}

void removeLogListener(int id) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.listeners.erase(id);
}

void flushLogBuffer() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    writeRing(s);
}

}  // namespace engine

void fflushLogBuffer() { engine::flushLogBuffer(); }
