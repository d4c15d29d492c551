#pragma once
// What the multi-block downloader's tests share: a reactor on a thread of its own that
// runs posted jobs between passes, a recorder of one request's results and a recorder of
// download outcomes. The recorders are called on the reactor's thread and read on the
// test's, so they lock.

#include <Poco/MD5Engine.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Thread.h>

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/HttpCallBack.h"
#include "net/MemoryDataStream.h"
#include "net/NetFileCallback.h"
#include "net/SocketReactor.h"

namespace filetest {

// Polls done() every 2 ms; false after timeoutMs.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::string md5(const void* data, size_t size) {
    Poco::MD5Engine engine;
    engine.update(data, static_cast<unsigned>(size));
    return Poco::DigestEngine::digestToHex(engine.digest());
}

inline std::string md5(const std::vector<uint8_t>& bytes) { return md5(bytes.data(), bytes.size()); }

// A socket reactor whose hooks also run the jobs posted to it, so that sessions are only
// ever touched on its thread.
class JobReactor : public SocketReactor {
public:
    JobReactor() : SocketReactor(Poco::Timespan(20000)) {}

    // The loop's passes so far: each one ends in exactly one of the three hooks.
    std::atomic<long> passes{0};

    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // Runs job on the reactor's thread and waits for it; what it throws is thrown here.
    void call(const std::function<void()>& job) {
        std::mutex doneMutex;
        std::condition_variable doneChanged;
        bool done = false;
        std::exception_ptr failure;
        post([&] {
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(doneMutex);
            done = true;
            doneChanged.notify_all();
        });
        std::unique_lock<std::mutex> lock(doneMutex);
        doneChanged.wait(lock, [&] { return done; });
        if (failure) std::rethrow_exception(failure);
    }

protected:
    void onIdle() override {
        ++passes;
        runJobs();
        Poco::Thread::sleep(2);
    }
    void onTimeout() override {
        ++passes;
        SocketReactor::onTimeout();
        runJobs();
    }
    void onBusy(SocketList&, SocketList&, SocketList&) override {
        ++passes;
        runJobs();
    }

private:
    void runJobs() {
        std::vector<std::function<void()>> jobs;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            jobs.swap(m_jobs);
        }
        for (auto& job : jobs) job();
    }

    std::mutex m_mutex;
    std::vector<std::function<void()>> m_jobs;
};

// The reactor running on its thread from construction to destruction.
class ReactorThread {
public:
    ReactorThread() { m_thread.start(reactor); }
    ~ReactorThread() {
        reactor.stop();
        m_thread.join();
    }
    JobReactor reactor;

private:
    Poco::Thread m_thread;
};

// One request's results as the session handed them over.
class RecordingCallBack : public HttpCallBack {
public:
    bool OnHead(Poco::Net::HTTPResponse& response) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        statuses.push_back(response.getStatus());
        std::ostringstream header;
        response.write(header);
        headers.push_back(header.str());
        return true;
    }
    bool OnBody(char* data, unsigned int size) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        chunks.push_back(size);
        body.append(data, size);
        return false;
    }
    void OnConnectClose() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++closes;
    }

    template <class T>
    T read(T RecordingCallBack::*field) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return this->*field;
    }

    std::vector<int> statuses;
    std::vector<std::string> headers;
    std::vector<unsigned> chunks;
    std::string body;
    int closes = 0;

private:
    std::mutex m_mutex;
};

// Download outcomes by the user data each task was given (an integer tag).
class OutcomeRecorder : public NetFileCallback {
public:
    struct Outcome {
        std::string kind;  // "success", "failed" or "cancel"
        std::string path;
        std::string data;  // the readable bytes of a success
        int order = 0;
    };

    void OnDownloadSuccessed(const std::string& path, void* userData, MemoryDataStreamPtr& data) override {
        if (beforeOutcome) beforeOutcome();
        const MemoryDataStream& s = *data;
        record(userData, {"success", path, std::string(reinterpret_cast<const char*>(s.readCursor()), s.readable())});
    }
    void OnDownloadFailed(const std::string& path, void* userData) override {
        if (beforeOutcome) beforeOutcome();
        record(userData, {"failed", path, ""});
    }
    void OnDownloadCancel(const std::string& path, void* userData) override {
        if (beforeOutcome) beforeOutcome();
        record(userData, {"cancel", path, ""});
    }

    static void* tag(intptr_t n) { return reinterpret_cast<void*>(n); }

    bool wait(intptr_t tag, int timeoutMs = 20000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_outcomes.count(tag) > 0; });
    }
    // "none" when the tag has no outcome; "many" when it has more than one.
    std::string kind(intptr_t tag) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto range = m_outcomes.equal_range(tag);
        if (range.first == range.second) return "none";
        if (std::next(range.first) != range.second) return "many";
        return range.first->second.kind;
    }
    Outcome outcome(intptr_t tag) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_outcomes.find(tag);
        return it == m_outcomes.end() ? Outcome() : it->second;
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_outcomes.size();
    }

    // Runs on the reactor's thread before each outcome is recorded (tests hold the
    // reactor there).
    std::function<void()> beforeOutcome;

private:
    void record(void* userData, Outcome outcome) {
        std::lock_guard<std::mutex> lock(m_mutex);
        outcome.order = static_cast<int>(m_outcomes.size());
        m_outcomes.emplace(reinterpret_cast<intptr_t>(userData), outcome);
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::multimap<intptr_t, Outcome> m_outcomes;
};

// Holds the reactor's thread inside a callback until released.
class Gate {
public:
    // Called on the reactor's thread: waits until open() (once entered, entered() holds).
    void pass() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    bool waitEntered(int timeoutMs = 20000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_entered; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

}  // namespace filetest
