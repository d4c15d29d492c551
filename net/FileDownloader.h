#pragma once
// The front of the multi-block HTTP downloader. Callers on any thread create download
// tasks and suspend, resume, cancel and inspect them by their id; one reactor thread of
// the downloader's own runs every transfer, every task pass and every outcome callback.
//
// Owns the reactor (and its thread), the session pool, the waiting and running task
// lists, the choice of source host for each block (by block index among mirror hosts, a
// random mirror, or one fixed host) and the block-size limits.
//
// The RateLimiter singleton must exist before a downloader is created and must outlive
// it: every session registers with it. The configuration setters (hosts, block sizes,
// proxy, resume flag, longest file, speed floor) are meant for before tasks are created.

#include <Poco/Mutex.h>
#include <Poco/Thread.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Classes/AtomicCounter.h"
#include "net/BodyLimits.h"
#include "net/MemoryDataStream.h"

namespace Poco {
class URI;
namespace Net {
class HTTPResponse;
}
}  // namespace Poco

class FileDownloadTask;
class HttpSessionPool;
class NetFileCallback;
class SocketCustomReactor;

class FileDownloader {
public:
    // A task's handle: an id that is never reused (0 is never a task).
    typedef int64_t TaskId;

    enum HostChoiceMode { kHostByBlockIndex = 0, kRandomHost = 1, kDefaultHost = 2 };

    static const std::string BREAK_POINT_DOWNLOAD_PATH;
    static constexpr float kReactorTimeoutSeconds = 1.0f;

    FileDownloader();
    virtual ~FileDownloader();
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    // dataSize 0: the length comes from a HEAD request and the buffer is sized to it;
    // otherwise the buffer must already hold dataSize bytes.
    TaskId createTask(const std::string& path, const MemoryDataStreamPtr& dataStream, NetFileCallback* callback,
                      void* userData, uint16_t priority, int64_t startPos = 0, int64_t dataSize = 0);
    void suspendTask(TaskId handle);
    // The priority becomes the smaller of the given one and the task's own.
    void resumeTask(TaskId handle, uint16_t priority);
    void cancelTask(TaskId handle);
    // False (outputs unchanged) when no live task has the id.
    bool getTaskInfo(TaskId handle, std::string* path, MemoryDataStreamPtr* dataStream, NetFileCallback** callback,
                     void** userData, uint16_t* priority, int64_t* startPos, int64_t* fileLength);

    // --- reactor thread ---
    // Called by a task that reported its outcome: it leaves the running list and is
    // deleted once no task code is running any more.
    void destroyTask(FileDownloadTask* task);
    // One processing pass; whether tasks are running.
    bool processRequestTask();
    void update();

    std::string getSourceHost(int index) const;
    static std::string getSourceUrl(const std::string& host, const std::string& path);
    int getNumUrl() const { return static_cast<int>(m_sourceHosts.size()); }
    uint64_t getMinBlockSize() const { return m_minBlockSize; }
    uint32_t getMaxBlockCount() const { return m_maxBlockCount; }
    bool getResumeFlag() const { return m_resumeFlag; }
    // The longest file a HEAD may announce: the buffer is sized to it, so a longer one fails
    // the task.
    int64_t getMaxFileLength() const { return m_maxFileLength.load(); }
    int getActiveTaskCount() const { return m_activeTaskCount.value(); }

    void setSourceHosts(const std::vector<std::string>& hosts) { m_sourceHosts = hosts; }
    void setDefaultHost(const std::string& host) { m_defaultHost = host; }
    void setHostChoiceMode(int mode) { m_hostChoiceMode = mode; }
    // 0 is refused (the old size stays).
    void setMinBlockSize(uint64_t bytes);
    void setMaxBlockCount(uint32_t count) { m_maxBlockCount = count; }
    void setResumeFlag(bool resume) { m_resumeFlag = resume; }
    void setMaxFileLength(int64_t bytes) { m_maxFileLength = bytes; }
    // A response that brings fewer than floorBytes in periodSeconds is retried as a read
    // time-out is (for sessions made afterwards; 0 in either turns the floor off).
    void setLowSpeedLimit(uint32_t floorBytes, float periodSeconds);

    int getNormalTaskCount();
    int getCancelTaskCount();
    int getSuspendTaskCount();
    int getIdleTaskCount();
    int getConnectionCount() const;
    int getMaxConnetionCount() const;
    int getSessionCacheCount() const;
    uint32_t getSessionCacheHitCount() const;
    uint32_t getSessionCacheMissCount() const;

    void setProxyHost(const std::string& host);
    std::string getProxyHost() const;
    void setProxyPort(uint16_t port);
    uint16_t getProxyPort() const;
    void setProxyUsername(const std::string& username);
    std::string getProxyUsername() const;
    void setProxyPassword(const std::string& password);
    std::string getProxyPassword() const;

    HttpSessionPool& getSessionPool() const { return *m_pool; }
    SocketCustomReactor& getReactor() const { return *m_reactor; }

private:
    // Finds the live task with the id and runs onWaiting or onRunning (list, position) on
    // it under the lock of the list it is in, so the reactor cannot delete it meanwhile.
    template <class OnWaiting, class OnRunning>
    bool findTask(TaskId id, OnWaiting onWaiting, OnRunning onRunning);
    int countRunning(int firstState, int secondState);
    void deleteFinishedTasks();
    static void forget(AtomicCounter& activeCount, FileDownloadTask* task);

    std::vector<std::string> m_sourceHosts;
    std::string m_defaultHost;
    uint64_t m_minBlockSize;
    uint32_t m_maxBlockCount = 0;
    float m_reactorTimeout = kReactorTimeoutSeconds;
    bool m_resumeFlag = false;
    std::atomic<int64_t> m_maxFileLength{kDefaultMaxBodyBytes};
    AtomicCounter m_activeTaskCount;
    int m_hostChoiceMode = kHostByBlockIndex;
    std::list<FileDownloadTask*> m_waitingTasks;
    std::list<FileDownloadTask*> m_runningTasks;
    // Reported tasks waiting to be deleted (reactor thread only).
    std::list<FileDownloadTask*> m_finishedTasks;
    Poco::Mutex m_waitingMutex;
    Poco::Mutex m_runningMutex;
    HttpSessionPool* m_pool;
    SocketCustomReactor* m_reactor;
    Poco::Thread m_thread;
    std::atomic<TaskId> m_nextId{1};
};

// The running list's order: a before b when its priority is lower or, with equal
// priorities, when it was created later.
bool sortByPriority(const FileDownloadTask* a, const FileDownloadTask* b);

// Returns for 200, 206 and 304; throws Poco::Net::HTTPException with the response's reason
// and the URI (resolved against "Location" for 301 and 303) for any other status.
void analysisResponseStatus(int status, const Poco::Net::HTTPResponse& response, const Poco::URI& uri);
