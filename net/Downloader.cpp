/*
 * Runs a queue of transfers from one update call per frame. A new task enters m_tasks and
 * m_waiting; update moves it to m_running while slots are free, opens it, lets libcurl work,
 * gathers the ids of tasks that ended and then settles them. A failed task with retries left
 * returns to the front of the queue; a finished one has left the containers before its handler
 * runs. The containers are not locked, so calls belong on the thread that runs update.
 */
#include "net/Downloader.h"

#include <Poco/NumberParser.h>

#include <atomic>
#include <string>
#include <vector>

#include "net/DownloaderTask.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"

const char* const Downloader::kDefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)";

namespace {

// Task ids are unique for the process: never reset, not even by a restart.
std::atomic<int64_t> s_lastTaskId{0};

}  // namespace

Downloader::Downloader() {
    m_readTimeout = kDefaultReadTimeout;
    init();
}

Downloader::~Downloader() { shutdown(); }

Downloader* Downloader::defaultDownloader() { return &getSingleton(); }

void Downloader::init() {
    // A second call changes nothing. To set the defaults again, shutdown() has to clear the flag
    // first, as restart() does.
    if (m_initialised) return;
    engine::Director::getInstance()->getScheduler()->scheduleUpdateForTarget(this, 0, false);
    m_maxConnects = kDefaultMaxConnects;
    m_verbose = true;
    m_totalTimeout = 0;
    m_connectTimeout = kDefaultConnectTimeout;
    m_maxRetryCount = kDefaultMaxRetryCount;
    m_bufferSize = kDefaultBufferSize;
    m_userAgent = kDefaultUserAgent;
    m_lowSpeedBytes = kDefaultLowSpeedBytes;
    m_lowSpeedTime = kDefaultLowSpeedTime;
    curl_global_init(CURL_GLOBAL_ALL);
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, static_cast<long>(m_maxConnects));
    m_initialised = true;
}

void Downloader::shutdown() {
    if (!m_initialised) return;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdateForTarget(this);
    // The tasks go first: each removes its transfer from the multi handle.
    m_waiting.clear();
    m_running.clear();
    m_tasks.clear();
    curl_multi_cleanup(m_multi);
    m_multi = nullptr;
    curl_global_cleanup();
    m_initialised = false;
}

void Downloader::restart() {
    shutdown();
    init();
}

// Tasks read most options when they are opened, so a change reaches waiting tasks and retries but
// not a transfer already under way. The retry count is copied when a task is made.
void Downloader::setOption(const std::string& name, const std::string& value) {
    if (name == "USERAGENT") {
        m_userAgent = value;
        return;
    }
    int* target = nullptr;
    if (name == "MAXCONNECTS") target = &m_maxConnects;
    else if (name == "CONNECTTIMEOUT") target = &m_connectTimeout;
    else if (name == "TTIMEOUT") target = &m_totalTimeout;
    else if (name == "READTIMEOUT") target = &m_readTimeout;
    else if (name == "MAXRETRYCOUNT") target = &m_maxRetryCount;
    else if (name == "BUFFERSIZE") target = &m_bufferSize;
    else if (name == "LOWSPEEDBYTES") target = &m_lowSpeedBytes;
    else if (name == "LOWSPEEDTIME") target = &m_lowSpeedTime;
    else if (name != "VERBOSE") return;

    int parsed = Poco::NumberParser::parse(value);  // throws Poco::SyntaxException
    // Unknown names have returned by now, so a null target can only mean VERBOSE.
    if (!target) {
        m_verbose = parsed != 0;
        return;
    }
    *target = parsed;
    // libcurl keeps its own copy of this limit, so the live multi handle has to be told.
    if (target == &m_maxConnects && m_multi)
        curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, static_cast<long>(m_maxConnects));
}

// No network work happens here: the transfer is opened by a later update, so the caller has the id
// before any handler can run.
int64_t Downloader::addTask(const TaskPtr& task) {
    m_tasks[task->id()] = task;
    m_waiting.push_back(task);
    task->detailLog("task created");
    return task->id();
}

int64_t Downloader::createTask(const std::string& url, int handler, int spare, int64_t startPos,
                               int64_t dataSize) {
    int64_t id = ++s_lastTaskId;
    return addTask(TaskPtr(new Task(this, id, url, handler, spare, startPos, dataSize)));
}

int64_t Downloader::createPostTask(const std::string& url,
                                   const std::map<std::string, std::string>& fields, int handler) {
    int64_t id = ++s_lastTaskId;
    return addTask(TaskPtr(new Task(this, id, url, fields, handler)));
}

void Downloader::cancelTask(int64_t id) {
    auto it = m_tasks.find(id);
    if (it == m_tasks.end()) {
        engine::printLog("cancelTask cannot find ID:%s", std::to_string(id).c_str());
        return;
    }
    TaskPtr task = it->second;
    // Set before processState(), which then neither retries the task nor calls its handler.
    task->setState(Task::kCancelled);
    m_tasks.erase(it);
    removeTask(task.get());
    task->processState();
    task->log("task canceled");
    // The last reference goes with `task`: the transfer stops, the handler is released.
}

// Takes the task out of whichever list holds it; a task is in one of them at most. The caller must
// hold its own reference, since the list's may be the last.
void Downloader::removeTask(Task* task) {
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (it->get() == task) {
            m_running.erase(it);
            return;
        }
    }
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        if (it->get() == task) {
            m_waiting.erase(it);
            return;
        }
    }
}

void Downloader::update(float) {
    // The waiting and running tasks are also in m_tasks, so when it is empty there is nothing to
    // do.
    if (m_tasks.empty()) return;

    // Slots are filled before the network work, so a task opened here makes its first progress in
    // the same frame.
    while (m_running.size() < static_cast<unsigned>(m_maxConnects) && !m_waiting.empty()) {
        TaskPtr task = m_waiting.front();
        m_waiting.pop_front();
        m_running.push_back(task);
        task->open();
    }

    performTransfers();

    std::set<int64_t> finished;
    collectFinished(finished);
    checkReadTimeouts(finished);
    notifyFinished(finished);
}

void Downloader::performTransfers() {
    int stillRunning = 0;
    CURLMcode rc;
    do {
        rc = curl_multi_perform(m_multi, &stillRunning);
    } while (rc == CURLM_CALL_MULTI_PERFORM);
    if (rc != CURLM_OK) engine::printLog("E: curl_multi_perform:%d", static_cast<int>(rc));
    if (stillRunning == 0) return;

    // Readiness without waiting: a zero time-out.
    int descriptors = 0;
    rc = curl_multi_wait(m_multi, nullptr, 0, 0, &descriptors);
    if (rc != CURLM_OK) engine::printLog("E: curl_multi_wait:%d", static_cast<int>(rc));
}

// Decides how each ended transfer went: first libcurl's own result, then the HTTP status, then the
// range, then the completeness of the body. Only a task that passes them all succeeds.
void Downloader::collectFinished(std::set<int64_t>& finished) {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            engine::printLog("E: CURLMsg (%d)\n", static_cast<int>(message->msg));
            continue;
        }
        // Handle and result are copied out now, because the message is no longer valid once
        // close() removes the handle.
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        Task* task = nullptr;
        // The task pointer was stored in the handle by the task's setCommonOptions().
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &task);
        if (!task) continue;
        std::string id = std::to_string(task->id());

        if (result != CURLE_OK) {
            engine::printLog("E: %d - %s [%s]\n", static_cast<int>(result), curl_easy_strerror(result), id.c_str());
            task->setState(Task::kFailed);
        } else {
            long code = 0;
            CURLcode infoResult = curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            if (infoResult != CURLE_OK || (code != 200 && code != 206 && code != 304)) {
                engine::printLog("E: %d - %s Result[%d] HttpCode[%d] [%s]\n", static_cast<int>(result),
                                 curl_easy_strerror(result), static_cast<int>(infoResult),
                                 static_cast<int>(code), id.c_str());
                task->setState(Task::kFailed);
            } else if (!task->answersRange(code)) {
                task->setState(Task::kFailed);
            } else if (!task->finishBody()) {
                engine::printLog("E: %d - %s [%s]\n", static_cast<int>(result), curl_easy_strerror(result),
                                 id.c_str());
                task->setState(Task::kFailed);
            } else {
                task->setState(Task::kSucceeded);
            }
        }
        // Comes after the checks above, which still question the handle. The body is kept for the
        // handler.
        task->close();
        finished.insert(task->id());
    }
}

// Closed tasks stay in m_running during this loop, so the iteration holds; notifyFinished() takes
// them out.
void Downloader::checkReadTimeouts(std::set<int64_t>& finished) {
    for (TaskPtr& task : m_running) {
        if (task->state() != Task::kRunning) continue;
        // Whole seconds, rounded down. With a read time-out of 30, a silence of 30.9 seconds
        // counts as 30 and passes, while 31 fails. The stall limit already fails at equality, so
        // 60 fails at 60.
        int elapsed = static_cast<int>(task->getWriteEclpse());
        std::string id = std::to_string(task->id());
        if (m_readTimeout > 0 && elapsed > m_readTimeout) {
            engine::printLog("E: Task ReadTimeout [%d]/[%d] [%s]\n", elapsed, m_readTimeout, id.c_str());
            failTask(*task, finished);
        } else if (m_stallLimit > 0 && elapsed >= m_stallLimit) {
            // A script may turn the read time-out off; a silent server still may not keep
            // its slot for ever.
            engine::printLog("E: Task stalled [%d]/[%d] [%s]\n", elapsed, m_stallLimit, id.c_str());
            failTask(*task, finished);
        }
    }
}

void Downloader::failTask(Task& task, std::set<int64_t>& finished) {
    task.setState(Task::kFailed);
    task.close();
    finished.insert(task.id());
}

// Reaching the budget exactly is allowed. With 100 bytes of budget and 60 held, 40 more are taken
// and 41 are refused.
bool Downloader::takeBodyBytes(int64_t bytes) {
    if (bytes > 0 && m_bodyBytesHeld + bytes > m_bodyBudget) return false;
    m_bodyBytesHeld += bytes;
    return true;
}

void Downloader::notifyFinished(const std::set<int64_t>& finished) {
    // Works on ids, not pointers: a handler may have removed a later task of this set, which is
    // then not found. As ids are not reused, an old one cannot hit a new task.
    for (int64_t id : finished) {
        auto it = m_tasks.find(id);
        if (it == m_tasks.end()) continue;
        TaskPtr task = it->second;
        m_tasks.erase(it);
        removeTask(task.get());
        // A handler may cancel or create tasks, or restart the downloader: the task is
        // held here for the call.
        if (task->processState()) continue;
        // Reached only for a retry, where no handler has run. The id stays the same, so a script
        // can still cancel the task by it.
        task->resetForRetry();
        m_tasks[id] = task;
        // Retries go ahead of tasks that have not started. When 4 and 7 fail in the same frame, 7
        // ends up in front of 4.
        m_waiting.push_front(task);
    }
}
