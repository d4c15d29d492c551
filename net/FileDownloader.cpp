/*
 * Owns the session pool, the reactor with its thread, and the tasks, which pass through three
 * lists. Callers add to the waiting list, a reactor pass moves those into the sorted running list,
 * and tasks with an outcome sit in the finished list until they can be deleted. The waiting and
 * running lists have a mutex each, and the two are not held together; the finished list has none
 * and belongs to the reactor thread until that has ended. For a running task, callers only change
 * state and priority, which its next update() takes up.
 */
#include "net/FileDownloader.h"

#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "net/FileBlockSet.h"
#include "net/FileDownloadLog.h"
#include "net/FileDownloadTask.h"
#include "net/HttpSessionPool.h"
#include "net/RateLimiter.h"
#include "net/SocketCustomReactor.h"

using filedownload::format;
using filedownload::log;

const std::string FileDownloader::BREAK_POINT_DOWNLOAD_PATH = "FileProgress";

namespace {

typedef std::list<FileDownloadTask*> TaskList;

// Calls visit for the task with this id and returns at once. The visitor may therefore erase the
// entry: the iterator is not used again afterwards.
template <class Visit>
bool visitIn(TaskList& tasks, FileDownloader::TaskId id, Visit& visit) {
    for (auto it = tasks.begin(); it != tasks.end(); ++it) {
        if ((*it)->getId() != id) continue;
        visit(tasks, it);
        return true;
    }
    return false;
}

}  // namespace

// The lower number goes first: priority 10 runs ahead of 90. At equal priority the task created
// later goes first.
bool sortByPriority(const FileDownloadTask* a, const FileDownloadTask* b) {
    if (a->getPriority() != b->getPriority()) return a->getPriority() < b->getPriority();
    return static_cast<uint32_t>(b->getCreatedAt()) < static_cast<uint32_t>(a->getCreatedAt());
}

// Returns for 200, 206 and 304 and throws for any other status. For 301 and 303 the exception
// carries the target, with a relative Location resolved against the request's address; otherwise
// it carries that address itself.
void analysisResponseStatus(int status, const Poco::Net::HTTPResponse& response, const Poco::URI& uri) {
    if (status == 200 || status == 206 || status == 304) return;
    if (status == 301 || status == 303) {
        Poco::URI moved(uri);
        moved.resolve(response.get("Location", ""));
        throw Poco::Net::HTTPException(response.getReason(), moved.toString());
    }
    throw Poco::Net::HTTPException(response.getReason(), uri.toString());
}

FileDownloader::FileDownloader() : m_minBlockSize(FileBlockSet::kDefaultMinBlockSize) {
    RateLimiter::getSingleton();  // every session registers with it: it must exist first
    m_reactor = new SocketCustomReactor(this);
    m_pool = new HttpSessionPool;
    m_pool->setReactor(m_reactor);
    // Timespan counts microseconds and the timeout is in seconds, so 0.5 becomes 500000.
    m_reactor->setTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(m_reactorTimeout * 1e6f)));
    // Started last, because the thread uses the reactor and the pool as soon as it runs.
    m_thread.start(*m_reactor);
}

// The thread is joined first, so that no pass works on the tasks while they are taken apart.
// Running tasks are stopped, which clears their callbacks, and no outcome is reported for what is
// dropped here.
FileDownloader::~FileDownloader() {
    m_reactor->stop();
    m_thread.join();
    std::list<FileDownloadTask*> running;
    {
        Poco::Mutex::ScopedLock lock(m_runningMutex);
        running.swap(m_runningTasks);
    }
    for (FileDownloadTask* task : running) {
        forget(m_activeTaskCount, task);
        task->stop();
    }
    {
        Poco::Mutex::ScopedLock lock(m_waitingMutex);
        for (FileDownloadTask* task : m_waitingTasks) {
            forget(m_activeTaskCount, task);
            delete task;
        }
        m_waitingTasks.clear();
    }
    // The tasks go before the pool, since their destructor hands sessions back to it.
    for (FileDownloadTask* task : running) delete task;
    deleteFinishedTasks();
    // The sessions unregister from the reactor and the rate limiter: both still exist.
    delete m_pool;
    delete m_reactor;
}

// The counterpart of the increments in createTask() and resumeTask(): called once when a task
// leaves the waiting or running list, with the priority it has at that moment. A second call would
// make background tasks start too early.
void FileDownloader::forget(AtomicCounter& activeCount, FileDownloadTask* task) {
    if (task->getPriority() != FileDownloadTask::kBackgroundPriority) --activeCount;
}

void FileDownloader::setMinBlockSize(uint64_t bytes) {
    // Zero is ignored and the size set before stays.
    if (bytes) m_minBlockSize = bytes;
}

FileDownloader::TaskId FileDownloader::createTask(const std::string& path, const MemoryDataStreamPtr& dataStream,
                                                  NetFileCallback* callback, void* userData, uint16_t priority,
                                                  int64_t startPos, int64_t dataSize) {
    TaskId id = m_nextId.fetch_add(1);
    // Counted before the task is queued, so the reactor thread cannot take it out and count it
    // down first.
    if (priority != FileDownloadTask::kBackgroundPriority) ++m_activeTaskCount;
    auto* task = new FileDownloadTask(this, id, path, dataStream, callback, userData, priority, startPos, dataSize);
    log("创建任务请求下载（" + task->getDescription() + "）");
    Poco::Mutex::ScopedLock lock(m_waitingMutex);
    // From here on the list owns the task, and the reactor thread may take it up as soon as the
    // lock is released.
    m_waitingTasks.push_back(task);
    return id;
}

// Looks in the waiting list first, then in the running list, with a visitor for each. The visitor
// runs under the mutex of the list that holds the task, so the task cannot be removed and deleted
// meanwhile. It should stay short, as the reactor thread needs the same mutexes.
template <class OnWaiting, class OnRunning>
bool FileDownloader::findTask(TaskId id, OnWaiting onWaiting, OnRunning onRunning) {
    {
        Poco::Mutex::ScopedLock lock(m_waitingMutex);
        if (visitIn(m_waitingTasks, id, onWaiting)) return true;
    }
    Poco::Mutex::ScopedLock lock(m_runningMutex);
    return visitIn(m_runningTasks, id, onRunning);
}

// Only sets the state; the connections are let go when the task's update() next runs. A task still
// in the waiting list keeps the request and is suspended in its first pass.
void FileDownloader::suspendTask(TaskId handle) {
    auto suspend = [](TaskList&, TaskList::iterator it) {
        (*it)->setTaskState(FileDownloadTask::kSuspendRequested);
        log("FileDownloader::suspendTask:任务（" + (*it)->getDescription() + "）挂起下载");
    };
    if (findTask(handle, suspend, suspend)) return;
    log(format("FileDownloader::suspendTask:任务（TaskID:%lld）挂起下载失败，找不到该下载任务",
               static_cast<long long>(handle)));
}

void FileDownloader::resumeTask(TaskId handle, uint16_t priority) {
    auto resume = [this, priority](TaskList&, TaskList::iterator it) {
        FileDownloadTask* task = *it;
        // A background task given a lower priority is counted from now on, as it will be
        // when it leaves.
        bool background = task->getPriority() == FileDownloadTask::kBackgroundPriority;
        // A resume can move a task forward but not back: a task at 90 resumed with 10 gets 10, one
        // at 10 resumed with 90 stays at 10. The running list is sorted again only when new tasks
        // join it.
        task->setPriority(std::min(priority, task->getPriority()));
        if (background && task->getPriority() != FileDownloadTask::kBackgroundPriority) ++m_activeTaskCount;
        task->setTaskState(FileDownloadTask::kWaiting);
        log("FileDownloader::suspendTask:任务（" + task->getDescription() + "）恢复下载");
    };
    if (findTask(handle, resume, resume)) return;
    log(format("FileDownloader::suspendTask:任务（TaskID:%lld）恢复下载失败，找不到该下载任务",
               static_cast<long long>(handle)));
}

void FileDownloader::cancelTask(TaskId handle) {
    // A waiting task has no connection and no blocks yet, so it is deleted on the spot, without a
    // call to its callback.
    auto unlink = [this](TaskList& tasks, TaskList::iterator it) {
        FileDownloadTask* task = *it;
        tasks.erase(it);
        forget(m_activeTaskCount, task);
        log("FileDownloader::cancelTask:任务（" + task->getDescription() + "）取消下载");
        delete task;
    };
    // A running task may be in use on the reactor thread, so it is only marked; its next update()
    // cancels it and reports the outcome.
    auto request = [](TaskList&, TaskList::iterator it) {
        (*it)->setTaskState(FileDownloadTask::kCancelRequested);
        log("FileDownloader::cancelTask:任务（" + (*it)->getDescription() + "）取消下载");
    };
    if (findTask(handle, unlink, request)) return;
    log(format("FileDownloader::cancelTask:任务（TaskID:%lld）取消下载失败，找不到该下载任务",
               static_cast<long long>(handle)));
}

// Each output pointer may be null if the value is not wanted. The file length is 0 until a HEAD
// answer or the caller's size has set it. When the task is not found the outputs stay untouched.
bool FileDownloader::getTaskInfo(TaskId handle, std::string* path, MemoryDataStreamPtr* dataStream,
                                 NetFileCallback** callback, void** userData, uint16_t* priority, int64_t* startPos,
                                 int64_t* fileLength) {
    auto fill = [&](TaskList&, TaskList::iterator it) {
        const FileDownloadTask* task = *it;
        if (path) *path = task->getPathName();
        if (dataStream) *dataStream = task->getDataStream();
        if (callback) *callback = task->getCallback();
        if (userData) *userData = task->getUserData();
        if (priority) *priority = task->getPriority();
        if (startPos) *startPos = task->getStartPos();
        if (fileLength) *fileLength = task->getFileLength();
    };
    if (findTask(handle, fill, fill)) return true;
    log(format("FileDownloader::getTaskInfo:任务（TaskID:%lld）失败，找不到该下载任务", static_cast<long long>(handle)));
    return false;
}

void FileDownloader::destroyTask(FileDownloadTask* task) {
    {
        Poco::Mutex::ScopedLock lock(m_runningMutex);
        auto it = std::find(m_runningTasks.begin(), m_runningTasks.end(), task);
        // A task that is no longer in the list has been dealt with, so it is neither counted down
        // nor queued for deletion twice.
        if (it == m_runningTasks.end()) return;
        m_runningTasks.erase(it);
        forget(m_activeTaskCount, task);
    }
    // Its code may still be on the stack (a block's callback, the block loop of a pass):
    // it lets go of its connections now and is deleted at the next safe point.
    task->stop();
    m_finishedTasks.push_back(task);
}

void FileDownloader::deleteFinishedTasks() {
    std::list<FileDownloadTask*> finished;
    // The list is emptied before the deletes, so no pointer to a deleted task stays in it.
    finished.swap(m_finishedTasks);
    for (FileDownloadTask* task : finished) delete task;
}

// One pass of the reactor thread. The result tells whether running tasks are left; tasks queued
// during the pass are not part of it.
bool FileDownloader::processRequestTask() {
    // Tasks that ended in a socket callback since the last pass are deleted here; the call after
    // update() takes those that ended during the pass.
    deleteFinishedTasks();
    RateLimiter::getSingleton().tickIfDue();
    std::list<FileDownloadTask*> taken;
    {
        Poco::Mutex::ScopedLock lock(m_waitingMutex);
        // Swapping keeps the waiting mutex only for a moment and lets it go before the running
        // mutex is taken.
        taken.swap(m_waitingTasks);
    }
    if (!taken.empty()) {
        Poco::Mutex::ScopedLock lock(m_runningMutex);
        m_runningTasks.splice(m_runningTasks.end(), taken);
        m_runningTasks.sort(sortByPriority);  // stable
    }
    update();
    deleteFinishedTasks();
    Poco::Mutex::ScopedLock lock(m_runningMutex);
    return !m_runningTasks.empty();
}

// Works on a copy of the list, because a task that ends removes itself from m_runningTasks through
// destroyTask(). The mutex is free during the updates, so callers do not wait for the network
// work.
void FileDownloader::update() {
    std::vector<FileDownloadTask*> tasks;
    {
        Poco::Mutex::ScopedLock lock(m_runningMutex);
        tasks.assign(m_runningTasks.begin(), m_runningTasks.end());
    }
    // Reported tasks stay allocated until the pass is over.
    for (FileDownloadTask* task : tasks) task->update();
}

std::string FileDownloader::getSourceHost(int index) const {
    // With no hosts in the list the result is empty in every mode, the default host included.
    if (m_sourceHosts.empty()) return std::string();
    size_t count = m_sourceHosts.size();
    switch (m_hostChoiceMode) {
        case kRandomHost:
            return m_sourceHosts[static_cast<size_t>(lrand48()) % count];
        case kDefaultHost:
            return m_defaultHost;
        case kHostByBlockIndex:
            // An index outside the list falls back to the first host: with 3 hosts, index 2 gives
            // the last one and index 3 the first.
            return (index >= 0 && static_cast<size_t>(index) < count) ? m_sourceHosts[index] : m_sourceHosts[0];
        default:
            return m_sourceHosts[0];
    }
}

std::string FileDownloader::getSourceUrl(const std::string& host, const std::string& path) {
    // Host and path are joined as they are, so one of them has to bring the slash between them.
    // Backslashes in either become slashes.
    std::string url = host + path;
    std::replace(url.begin(), url.end(), '\\', '/');
    return url;
}

// Counts the running list only; tasks that no pass has taken up yet are left out.
int FileDownloader::countRunning(int firstState, int secondState) {
    Poco::Mutex::ScopedLock lock(m_runningMutex);
    int count = 0;
    for (FileDownloadTask* task : m_runningTasks) {
        int state = task->getTaskState();
        if (state == firstState || state == secondState) ++count;
    }
    return count;
}

int FileDownloader::getNormalTaskCount() {
    // kWaiting also occurs in the running list, for instance after a resume and before the next
    // update().
    return countRunning(FileDownloadTask::kWaiting, FileDownloadTask::kRunning);
}

int FileDownloader::getCancelTaskCount() {
    return countRunning(FileDownloadTask::kCancelRequested, FileDownloadTask::kCancelling);
}

int FileDownloader::getSuspendTaskCount() {
    return countRunning(FileDownloadTask::kSuspendRequested, FileDownloadTask::kSuspended);
}

// Idle means background priority here, whatever the state. Unlike the counts above, this one
// covers the waiting list too.
int FileDownloader::getIdleTaskCount() {
    int count = 0;
    auto countBackground = [&count](const std::list<FileDownloadTask*>& tasks) {
        for (const FileDownloadTask* task : tasks)
            if (task->getPriority() == FileDownloadTask::kBackgroundPriority) ++count;
    };
    {
        Poco::Mutex::ScopedLock lock(m_waitingMutex);
        countBackground(m_waitingTasks);
    }
    Poco::Mutex::ScopedLock lock(m_runningMutex);
    countBackground(m_runningTasks);
    return count;
}

// The connection figures are read from the pool at the moment of the call; none are kept here.
int FileDownloader::getConnectionCount() const { return m_pool->getBusyCount(); }
int FileDownloader::getMaxConnetionCount() const { return m_pool->getMaxSessions(); }
int FileDownloader::getSessionCacheCount() const { return m_pool->getIdleCount(); }
uint32_t FileDownloader::getSessionCacheHitCount() const { return m_pool->getHitCount(); }
uint32_t FileDownloader::getSessionCacheMissCount() const { return m_pool->getMissCount(); }

void FileDownloader::setLowSpeedLimit(uint32_t floorBytes, float periodSeconds) {
    m_pool->setLowSpeedLimit(floorBytes, periodSeconds);
}

// The proxy settings live in the pool, so the setters and getters pass straight through to it.
void FileDownloader::setProxyHost(const std::string& host) { m_pool->setProxyHost(host); }
std::string FileDownloader::getProxyHost() const { return m_pool->getProxyHost(); }
void FileDownloader::setProxyPort(uint16_t port) { m_pool->setProxyPort(port); }
uint16_t FileDownloader::getProxyPort() const { return m_pool->getProxyPort(); }
void FileDownloader::setProxyUsername(const std::string& username) { m_pool->setProxyUsername(username); }
std::string FileDownloader::getProxyUsername() const { return m_pool->getProxyUsername(); }
void FileDownloader::setProxyPassword(const std::string& password) { m_pool->setProxyPassword(password); }
std::string FileDownloader::getProxyPassword() const { return m_pool->getProxyPassword(); }
