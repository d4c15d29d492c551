#pragma once
// Fetches whole HTTP resources into memory for the scripts: GET (optionally a byte range)
// and POST form transfers, several at a time, with retries and time-outs. Drives the
// transfer library's multi interface without threads: the engine's scheduler calls update
// on the GL thread every frame, which starts waiting tasks, does whatever network work is
// possible without blocking, collects finished transfers and calls each task's Lua handler
// once, with ("successed", body) or ("failed", code).
//
// One instance, made and kept by the script engine; restart() drops every task silently.

#include <Poco/SharedPtr.h>
#include <curl/curl.h>

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "Classes/Singleton.h"
#include "net/BodyLimits.h"
#include "net/SharedCounter.h"
#include "platform/engine/Ref.h"

class Downloader : public engine::Ref, public Singleton<Downloader> {
public:
    class Task;
    typedef Poco::SharedPtr<Task, SharedCounter> TaskPtr;

    static constexpr int kDefaultMaxConnects = 10;
    static constexpr int kDefaultConnectTimeout = 30;
    static constexpr int kDefaultReadTimeout = 30;
    static constexpr int kDefaultMaxRetryCount = 3;
    static constexpr int kDefaultBufferSize = 16384;
    static const char* const kDefaultUserAgent;
    // A transfer that receives fewer than this many bytes in this many seconds fails.
    static constexpr int kDefaultLowSpeedBytes = 1024;
    static constexpr int kDefaultLowSpeedTime = 30;
    // The most a body may hold, announced or not; a longer one fails its task.
    static constexpr int64_t kDefaultMaxBodySize = kDefaultMaxBodyBytes;
    // The most the bodies of all running transfers may hold together; a transfer whose
    // body would pass it fails.
    static constexpr int64_t kDefaultBodyBudget = kDefaultMaxBodyBytes;
    // Seconds without a received byte after which a transfer fails, whatever READTIMEOUT says.
    static constexpr int kDefaultStallLimit = 60;

    Downloader();
    ~Downloader() override;

    static Downloader* defaultDownloader();

    // Schedules update, sets the defaults (all but READTIMEOUT) and makes the multi handle.
    void init();
    // Stops update and drops every task (handlers released uncalled).
    void shutdown();
    // shutdown() then init(): script options go back to the defaults, READTIMEOUT stays.
    void restart();

    // Names: MAXCONNECTS, VERBOSE, CONNECTTIMEOUT, TTIMEOUT, READTIMEOUT, MAXRETRYCOUNT,
    // USERAGENT, BUFFERSIZE, LOWSPEEDBYTES, LOWSPEEDTIME (0 in either turns the speed floor
    // off); others are ignored. Integers are decimal: a value that does not parse throws
    // Poco::SyntaxException and changes nothing.
    void setOption(const std::string& name, const std::string& value);
    // Not script options: kept by restart(). 0 turns the stall limit off.
    void setMaxBodySize(int64_t bytes) { m_maxBodySize = bytes; }
    void setBodyBudget(int64_t bytes) { m_bodyBudget = bytes; }
    void setStallLimit(int seconds) { m_stallLimit = seconds; }

    // A GET task; dataSize != 0 asks for the bytes startPos .. startPos + dataSize - 1.
    int64_t createTask(const std::string& url, int handler, int spare, int64_t startPos,
                       int64_t dataSize);
    int64_t createPostTask(const std::string& url, const std::map<std::string, std::string>& fields,
                           int handler);
    void cancelTask(int64_t id);

    void update(float dt) override;
    void removeTask(Task* task);

    int maxConnects() const { return m_maxConnects; }
    bool verbose() const { return m_verbose; }
    int connectTimeout() const { return m_connectTimeout; }
    int totalTimeout() const { return m_totalTimeout; }
    int readTimeout() const { return m_readTimeout; }
    int maxRetryCount() const { return m_maxRetryCount; }
    int bufferSize() const { return m_bufferSize; }
    const std::string& userAgent() const { return m_userAgent; }
    int lowSpeedBytes() const { return m_lowSpeedBytes; }
    int lowSpeedTime() const { return m_lowSpeedTime; }
    int64_t maxBodySize() const { return m_maxBodySize; }
    int64_t bodyBudget() const { return m_bodyBudget; }
    // What the bodies of the running transfers hold now.
    int64_t bodyBytesHeld() const { return m_bodyBytesHeld; }
    int stallLimit() const { return m_stallLimit; }
    CURLM* multi() const { return m_multi; }

    size_t taskCount() const { return m_tasks.size(); }
    size_t waitingCount() const { return m_waiting.size(); }
    size_t runningCount() const { return m_running.size(); }

private:
    int64_t addTask(const TaskPtr& task);
    void performTransfers();
    void collectFinished(std::set<int64_t>& finished);
    void checkReadTimeouts(std::set<int64_t>& finished);
    void failTask(Task& task, std::set<int64_t>& finished);
    void notifyFinished(const std::set<int64_t>& finished);
    // A task's body grows by bytes (false, nothing taken, when that passes the budget) or
    // gives bytes back.
    bool takeBodyBytes(int64_t bytes);
    void giveBodyBytes(int64_t bytes) { m_bodyBytesHeld -= bytes; }

    std::map<int64_t, TaskPtr> m_tasks;
    std::list<TaskPtr> m_waiting;
    std::list<TaskPtr> m_running;
    int m_maxConnects = kDefaultMaxConnects;
    bool m_verbose = true;
    int m_connectTimeout = kDefaultConnectTimeout;
    int m_totalTimeout = 0;
    int m_readTimeout = kDefaultReadTimeout;
    int m_maxRetryCount = kDefaultMaxRetryCount;
    int m_bufferSize = kDefaultBufferSize;
    std::string m_userAgent;
    int m_lowSpeedBytes = kDefaultLowSpeedBytes;
    int m_lowSpeedTime = kDefaultLowSpeedTime;
    int64_t m_maxBodySize = kDefaultMaxBodySize;
    int64_t m_bodyBudget = kDefaultBodyBudget;
    // Not reset by init(): tasks that outlive a restart give their bytes back afterwards.
    int64_t m_bodyBytesHeld = 0;
    int m_stallLimit = kDefaultStallLimit;
    CURLM* m_multi = nullptr;
    bool m_initialised = false;
};
