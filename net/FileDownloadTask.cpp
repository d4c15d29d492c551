/*
 * Carries one download from its first request to its single outcome. update() takes up cancel and
 * suspend requests first, then tryAssignSession() does the next step: create the block set, learn
 * an unknown length by HEAD, or start the blocks. Between passes the callbacks OnHead and
 * OnConnectClose drive the HEAD exchange on, with one shared retry path. m_session is set only
 * while that exchange holds a connection, and m_blocksReady turns true once there are blocks to
 * start. Each outcome passes report() and ends in destroyTask(), which puts off the deletion.
 */
#include "net/FileDownloadTask.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <cstdint>
#include <limits>

#include "net/FileBlockSet.h"
#include "net/FileDownloadLog.h"
#include "net/FileDownloader.h"
#include "net/HttpAsyncSession.h"
#include "net/HttpSessionPool.h"
#include "net/LogRedaction.h"
#include "net/NetFileCallback.h"
#include "net/RedirectLocation.h"
#include "net/ResponseLength.h"
#include "net/TimeStat.h"

using filedownload::headerDump;
using filedownload::log;

FileDownloadTask::FileDownloadTask(FileDownloader* downloader, int64_t id, const std::string& path,
                                   const MemoryDataStreamPtr& dataStream, NetFileCallback* callback, void* userData,
                                   uint16_t priority, int64_t startPos, int64_t dataSize)
    : m_id(id),
      m_pathName(path),
      m_startPos(startPos),
      m_dataSize(dataSize),
      m_downloader(downloader),
      m_dataStream(dataStream),
      m_callback(callback),
      m_userData(userData),
      m_priority(priority),
      m_state(kWaiting),
      m_createdAt(getMilliseconds()) {
    // Built once, because the task's log lines all carry it through describe(); the URL goes in
    // redacted.
    m_description = "TaskID:" + std::to_string(id) + " URL:" + redactUrl(path) + " StartPos:" + std::to_string(startPos) +
                    " DataSize:" + std::to_string(dataSize);
}

// Giving the session back needs the downloader's pool, so tasks have to be deleted before the pool
// is.
FileDownloadTask::~FileDownloadTask() {
    autoRecoverySession();
    delete m_blockSet;
}

HttpSessionPool& FileDownloadTask::getSessionPool() const { return m_downloader->getSessionPool(); }

bool FileDownloadTask::checkDataCompleted() const { return m_blockSet && m_blockSet->checkDataCompleted(); }

uint64_t FileDownloadTask::getCurrentDownloadBytes() const {
    return m_blockSet ? m_blockSet->getCurrentDownloadBytes() : 0;
}

std::string FileDownloadTask::describe(const char* prefix, const char* suffix) const {
    return std::string(prefix) + m_description + suffix;
}

bool FileDownloadTask::fileMoved(const Poco::Net::HTTPResponse& response) {
    int status = response.getStatus();
    return status == 301 || status == 302 || status == 303 || status == 307;
}

void FileDownloadTask::update() {
    if (m_reported) return;
    // Swapping the state takes the request up exactly once. Cancel is looked at before suspend,
    // and either one uses up the whole pass.
    if (m_state.cas(kCancelRequested, kCancelling)) {
        log(describe("FileDownloadTask::update:任务（", "）停止下载"));
        cancel();
        return;
    }
    if (m_state.cas(kSuspendRequested, kSuspended)) {
        log(describe("FileDownloadTask::OnHead:任务（", "）挂起下载"));
        suspend();
        return;
    }
    // Only a waiting task becomes running here; a suspended one keeps its state and goes to the
    // second branch below.
    m_state.cas(kWaiting, kRunning);
    bool background = getPriority() == kBackgroundPriority;
    int state = m_state.value();
    if (state == kRunning) {
        // A background task gives way while other tasks exist: this pass only asks for the suspend
        // and a later one carries it out. Once the active count is back to 0, the suspended task
        // turns to waiting and the pass after that runs it again.
        if (background && m_downloader->getActiveTaskCount() > 0)
            m_state = kSuspendRequested;
        else
            tryAssignSession();
    } else if (state == kSuspended) {
        if (background && m_downloader->getActiveTaskCount() <= 0) m_state = kWaiting;
    }
}

void FileDownloadTask::tryAssignSession() {
    HttpSessionPool& pool = getSessionPool();
    // With a limit of 4 sessions and 4 busy, nothing is started and a later pass looks again.
    if (pool.getBusyCount() >= pool.getMaxSessions()) return;
    if (!m_blockSet) {
        start();
        return;
    }
    // Blocks not ready but m_session set means the HEAD exchange is still under way, so there is
    // nothing to do.
    if (m_blocksReady)
        startDownload();
    else if (!m_session)
        _sendRequest();
}

void FileDownloadTask::start() {
    m_blockSet = new FileBlockSet(this);
    m_blockSet->setFileName(m_pathName);
    // Size 0 means unknown: the HEAD answer brings the length and OnHead lays out the blocks. With
    // a given size no HEAD is sent.
    if (m_dataSize == 0) {
        _sendRequest();
        return;
    }
    m_fileLength = m_dataSize;
    m_blockSet->deinitAllBlocks();
    m_blockSet->updateDownloadBytes();
    initAllBlocks();
    m_blocksReady = true;
    startDownload();
}

// Reads m_fileLength, so the length has to be stored before this is called.
void FileDownloadTask::initAllBlocks() {
    m_blockSet->initAllBlocks(static_cast<uint64_t>(m_startPos), static_cast<uint64_t>(m_fileLength.load()),
                              m_downloader->getMinBlockSize(), m_downloader->getMaxBlockCount(), m_dataStream);
}

void FileDownloadTask::startDownload() {
    if (m_blockSet) m_blockSet->startDownload();
}

void FileDownloadTask::_sendRequest() {
    try {
        m_sourceHost = m_downloader->getSourceHost(0);
        // The address is rebuilt from the source host on each try, with the last redirect target,
        // if there is one, applied to it.
        Poco::URI uri = applyRedirectLocation(Poco::URI(FileDownloader::getSourceUrl(m_sourceHost, m_pathName)), m_location);
        // A retry keeps the session it has, and with it the reconnect count that limits the
        // retries.
        if (m_session) {
            m_session->reSet();
        } else {
            m_session = getSessionPool().getSession(uri.getHost(), uri.getPort());
            if (!m_session) return;  // the pool is full: a later pass tries again
        }
        m_session->setHost(uri.getHost());
        m_session->setPort(uri.getPort());
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_HEAD, requestTarget(uri),
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        if (m_blockSet && !m_blockSet->getLastModify().empty())
            request.set("If-Modified-Since", m_blockSet->getLastModify());
        m_session->sendRequest(request, this);
    } catch (Poco::Exception& e) {
        log(describe("FileDownloadTask::_sendRequest:文件（", "）连接请求失败，可能是socket内部抛的异常，原因为(") +
            e.displayText() + ")");
        // Without a session the URL itself is unusable: no retry can help.
        if (!m_session) {
            notifyDownloadFailed();
            return;
        }
        // This can come back into _sendRequest() through OnConnectClose(); the session's reconnect
        // count ends the recursion.
        tryRequestAgain();
    }
}

bool FileDownloadTask::prepareBuffer(int64_t length) {
    int64_t longest = m_downloader->getMaxFileLength();
    if (length > longest) {
        log(describe("FileDownloadTask::OnHead:文件（", "）的长度（") + std::to_string(length) + "）超过了允许的最大长度（" +
            std::to_string(longest) + "），下载失败");
        notifyDownloadFailed();
        return false;
    }
    MemoryDataStream* stream = m_dataStream.get();
    // The buffer takes a 32-bit size. Without this check a length of 5368709120 would be cut to
    // 1073741824 by the cast below and look as if it fitted.
    bool fits = stream && length <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max());
    if (fits) {
        stream->init(static_cast<uint32_t>(length));
        // The capacity tells whether init() really provided the requested size; anything else
        // counts as a failure.
        fits = stream->capacity() == static_cast<uint32_t>(length);
    }
    if (fits) return true;
    log(describe("FileDownloadTask::OnHead:文件（", "）的长度（") + std::to_string(length) +
        "）超出了数据缓冲区能容纳的大小，下载失败");
    notifyDownloadFailed();
    return false;
}

// Sorts the HEAD answer into redirect, usable length, or retry. On success it readies the blocks,
// hands the connection back and starts the download, all before returning. Failing here is no
// danger to the rest of the call, since destroyTask() does not delete the task at once.
bool FileDownloadTask::OnHead(Poco::Net::HTTPResponse& response) {
    log(describe("FileDownloadTask::OnHead:响应头接收完毕(", "）"));
    int status = response.getStatus();
    std::string detail = response.getReason() + "错误码为：" + std::to_string(status) + "头信息为:" + headerDump(response);
    if (fileMoved(response)) {
        log(describe("FileDownloadTask::OnHead文件（", "）请求重定向，原因为:") + detail);
        // Counting comes before the comparison, so 10 redirects are followed and the 11th fails
        // the task.
        if (++m_redirectCount > kMaxRedirects) {
            log(describe("FileDownloadTask::OnHead文件（", "）重定向次数超过最大限制（") + std::to_string(kMaxRedirects) +
                "），连接请求失败");
            notifyDownloadFailed();
            return false;
        }
        m_location = response.get("Location", "");
        // Tries used up on the old address do not count against the new one.
        m_session->setReconnectCount(0);
        tryRequestAgain();
        return false;
    }
    int64_t length;
    if (status == 200) {
        length = responseContentLength(response);
    } else if (status == 304 && m_blockSet) {
        // For a 304 the length is the one the block set already knows.
        length = static_cast<int64_t>(m_blockSet->getTotalLength());
    } else {
        log(describe("FileDownloadTask::OnHead文件（", "）头请求不成功，原因为:") + detail);
        tryRequestAgain();
        return false;
    }
    m_fileLength = length;
    // An empty or unknown length is retried like a bad status; the task fails only when the
    // reconnects are used up.
    if (length <= 0) {
        log(describe("FileDownloadTask::OnHead:请求的文件长度小于等于0,文件名为:", ""));
        tryRequestAgain();
        return false;
    }
    // The buffer is set up only while the block set has no total length yet.
    if (m_blockSet->getTotalLength() == 0 && !prepareBuffer(length)) return false;
    // The file is unchanged and its blocks are still there, so they go on from what they have
    // instead of being laid out anew.
    if (status == 304 && m_downloader->getResumeFlag() && m_blockSet->getNumFileBlocks() > 0 &&
        m_blockSet->getFileName() == m_pathName) {
        m_blockSet->updateDownloadBytes();
        m_blocksReady = true;
        // Handed back before the blocks start, so that they can use this connection; with a limit
        // of one session they would otherwise have none.
        autoRecoverySession();
        startDownload();
        return false;
    }
    // The old blocks go first, so that the byte total is worked out again without them before the
    // new layout is made.
    m_blockSet->deinitAllBlocks();
    m_blockSet->updateDownloadBytes();
    m_blockSet->setFileName(m_pathName);
    m_blockSet->setLastModify(response.get("Last-Modified", ""));
    initAllBlocks();
    m_blocksReady = true;
    autoRecoverySession();  // the connection stays open for the first block
    startDownload();
    return false;
}

// A HEAD answer has no body, so there is nothing to take in.
bool FileDownloadTask::OnBody(char*, unsigned int) { return false; }

void FileDownloadTask::OnConnectClose() {
    if (!m_session) return;
    int count = m_session->getReconnectCount();
    // With a maximum of 3, counts 0, 1 and 2 each send a new request and count 3 fails the task.
    if (count < m_session->getMaxReconnects()) {
        log(describe("FileDownloadTask::OnConnectClose:文件（", "）尝试第（") + std::to_string(count) + "）次重新连接");
        m_session->setReconnectCount(count + 1);
        _sendRequest();
        return;
    }
    log(describe("FileDownloadTask::OnConnectClose:文件（", "）重连次数超过最大限制，连接请求失败"));
    notifyDownloadFailed();
}

// Calls OnConnectClose() itself, so a bad answer uses up the same retries as a lost connection.
void FileDownloadTask::tryRequestAgain() {
    if (!m_session) return;
    m_session->close();
    m_session->reSet();
    OnConnectClose();
}

void FileDownloadTask::autoRecoverySession() {
    if (!m_session) return;
    // An answer still on its way would reach the next user of the connection, so such a connection
    // is closed. One whose header has arrived stays open for reuse.
    if (m_session->isRequestSent() && !m_session->isHeaderReceived()) m_session->close();
    HttpAsyncSession* session = m_session;
    m_session = nullptr;
    getSessionPool().recoverySession(session);
}

void FileDownloadTask::suspend() {
    autoRecoverySession();
    if (!m_blockSet) return;
    // Data that is already complete is reported as a success instead of staying suspended.
    // Otherwise the block set is kept, and after a resume the task goes on with it.
    if (m_blockSet->checkDataCompleted())
        notifyDownloadSuccessed();
    else
        m_blockSet->suspendDownload();
}

void FileDownloadTask::cancel() {
    autoRecoverySession();
    if (m_blockSet) {
        m_blockSet->cancelDownload();
        // A cancel that comes after the last byte still ends as a success.
        if (m_blockSet->checkDataCompleted()) {
            notifyDownloadSuccessed();
            return;
        }
    }
    notifyDownloadCancel();
}

void FileDownloadTask::stop() {
    m_callback = nullptr;
    if (m_blockSet) m_blockSet->stop();
    if (!m_session) return;
    HttpAsyncSession* session = m_session;
    // Cleared before close(): should closing lead to OnConnectClose(), that finds no session and
    // does not reconnect.
    m_session = nullptr;
    session->close();
    getSessionPool().recoverySession(session);
}

bool FileDownloadTask::report() {
    if (m_reported) return false;
    m_reported = true;
    return true;
}

// The outcome is marked before the callback runs, so a second notification from inside it does
// nothing. destroyTask() comes last because its stop() clears the callback.
void FileDownloadTask::notifyDownloadSuccessed() {
    if (!report()) return;
    if (m_callback) {
        MemoryDataStream* stream = m_dataStream.get();
        if (stream) {
            // The bytes of the file from the start position, whatever block came last.
            stream->seekReader(-static_cast<int64_t>(stream->readCursor() - stream->data()));
            // Moves the writer by the difference: with a length of 1000 and 400 written, by 600.
            stream->seekWriter(m_fileLength.load() - static_cast<int64_t>(stream->written()));
        }
        m_callback->OnDownloadSuccessed(m_pathName, m_userData, m_dataStream);
    }
    autoRecoverySession();
    log(describe("FileDownloadTask::notifyDownloadSuccessed:（", "）"));
    m_downloader->destroyTask(this);
}

void FileDownloadTask::notifyDownloadFailed() {
    if (!report()) return;
    if (m_callback) m_callback->OnDownloadFailed(m_pathName, m_userData);
    autoRecoverySession();
    log(describe("FileDownloadTask::notifyDownloadFailed:（", "）"));
    m_downloader->destroyTask(this);
}

// cancel() has already given the HEAD session back, so only the callback and the removal are left.
void FileDownloadTask::notifyDownloadCancel() {
    if (!report()) return;
    if (m_callback) m_callback->OnDownloadCancel(m_pathName, m_userData);
    log(describe("FileDownloadTask::notifyDownloadCancel:（", "）"));
    m_downloader->destroyTask(this);
}
