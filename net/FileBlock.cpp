/*
 * Drives one ranged GET from request to stored bytes, as the callback object of a pooled session.
 * _sendRequest borrows the session and asks for what is still missing, OnHead accepts the answer,
 * follows a redirect or retries, and OnBody stores bytes and advances m_current. Retries meet in
 * OnConnectClose, which counts them and sends again from m_current, so bytes already stored are
 * not requested twice. The outcome goes upward after the session has been handed back: success to
 * the block set, failure straight to the task.
 */
#include "net/FileBlock.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <algorithm>

#include "net/ContentRange.h"
#include "net/FileBlockSet.h"
#include "net/FileDownloadLog.h"
#include "net/FileDownloadTask.h"
#include "net/HttpAsyncSession.h"
#include "net/HttpSessionPool.h"
#include "net/RedirectLocation.h"
#include "net/ResponseLength.h"

using filedownload::headerDump;
using filedownload::log;

namespace {

// A status not listed here, 304 for instance, takes OnHead's error path and is retried.
bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307; }

}  // namespace

FileBlock::FileBlock(FileBlockSet* owner) : m_blockSet(owner) {}

// A session still held goes back to the pool through the set and its task, so both must still
// exist at this point.
FileBlock::~FileBlock() { autoRecoverySession(); }

void FileBlock::setRange(uint64_t start, uint64_t end) {
    m_start = m_current = start;
    m_end = end;
}

HttpSessionPool& FileBlock::pool() const { return m_blockSet->getFileDownloadTask()->getSessionPool(); }

std::string FileBlock::logFrame(const char* prefix) const {
    return std::string(prefix) + m_blockSet->getFileDownloadTask()->getDescription() + "）分块（" +
           std::to_string(m_current) + "-" + std::to_string(m_end - 1);
}

std::string FileBlock::rangeText(uint64_t current, uint64_t end) {
    return "bytes=" + std::to_string(current) + "-" + std::to_string(end - 1);
}

FileBlock::RangeCheck FileBlock::matchContentRange(const Poco::Net::HTTPResponse& response, uint64_t current,
                                                   uint64_t end, std::string* serverStart, std::string* serverEnd) {
    if (!response.has("Content-Range")) {
        // A whole-file answer: its body starts at byte 0 of the file.
        int64_t length = responseContentLength(response);
        // A negative length has to be ruled out before the cast, which would turn it into a huge
        // number. With current 0 and end 500 only a length of 500 passes; a block resumed at 100
        // cannot pass, since the body would start at the wrong byte.
        bool whole = current == 0 && length >= 0 && static_cast<uint64_t>(length) == end - current;
        return whole ? kRangeMatches : kRangeMissing;
    }
    ContentRangeSpan span;
    bool parsed = parseContentRange(response.get("Content-Range"), span);
    if (serverStart) *serverStart = span.firstText;
    if (serverEnd) *serverEnd = span.lastText;
    if (!parsed) return kRangeMismatch;
    // The last position in the header is inclusive while end is not: 100-199 answers a block with
    // current 100 and end 200.
    return (span.first == current && span.last + 1 == end) ? kRangeMatches : kRangeMismatch;
}

bool FileBlock::checkContentRange(const Poco::Net::HTTPResponse& response) {
    std::string serverStart, serverEnd;
    RangeCheck check = matchContentRange(response, m_current, m_end, &serverStart, &serverEnd);
    if (check == kRangeMismatch) {
        log(logFrame("FileBlock::checkContentRange：文件（") +
            "）下载失败，请求的分段跟服务器下发的不匹配，服务器下发的开始位置（" + serverStart + "），结束位置（" +
            serverEnd + "），Http服务器返回：" + headerDump(response));
    } else if (check == kRangeMissing) {
        log(logFrame("FileBlock::checkContentRange：文件（") +
            "）下载失败，服务器没有下发Content-Range字段，Http服务器返回：" + headerDump(response));
    }
    return check == kRangeMatches;
}

void FileBlock::_sendRequest() {
    if (isDataCompleted()) return;
    try {
        // The stored redirect target is applied on each send, so a retry goes there directly
        // instead of repeating the redirect.
        Poco::URI uri = applyRedirectLocation(Poco::URI(m_url), m_location);
        if (m_session) {
            m_session->reSet();
        } else {
            m_session = pool().getSession(uri.getHost(), uri.getPort());
            if (!m_session) return;  // the pool is full: a later pass starts the block
        }
        // Set on each send, because a kept session may still point at the host from before a
        // redirect.
        m_session->setHost(uri.getHost());
        m_session->setPort(uri.getPort());
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, requestTarget(uri),
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        request.set("Range", rangeText(m_current, m_end));
        m_session->sendRequest(request, this);
    } catch (Poco::Exception& e) {
        log(logFrame("FileBlock::_sendRequest:文件（") + "）连接请求失败，可能是socket内部抛的异常，原因为(" +
            e.displayText() + ")，尝试重新连接");
        // Without a session the URL itself is unusable: no retry can help.
        if (!m_session) {
            notifyDownloadFailed();
            return;
        }
        // This comes back into _sendRequest through OnConnectClose; the reconnect count is what
        // ends the recursion.
        tryRequestAgain();
    }
}

// Calls OnConnectClose directly, so a deliberate retry uses up the reconnect count just as a
// dropped connection does.
void FileBlock::tryRequestAgain() {
    if (!m_session) return;
    m_session->close();
    m_session->reSet();
    OnConnectClose();
}

void FileBlock::autoRecoverySession() {
    if (!m_session) return;
    // On a reused connection, unread bytes of the old answer would be taken for the start of the
    // next one. A session that has sent nothing, or whose header arrived and whose block is
    // complete, goes back without a close.
    if (m_session->isRequestSent() && (!m_session->isHeaderReceived() || !isDataCompleted())) m_session->close();
    HttpAsyncSession* session = m_session;
    // Cleared before the hand-back, so a later call finds no session and cannot return it twice.
    m_session = nullptr;
    pool().recoverySession(session);
}

void FileBlock::releaseSession() {
    if (!m_session) return;
    HttpAsyncSession* session = m_session;
    m_session = nullptr;
    session->close();
    pool().recoverySession(session);
}

void FileBlock::notifyDownloadSuccessed() {
    autoRecoverySession();
    m_blockSet->notifyFileBlockDataCompleted(this);
}

void FileBlock::notifyDownloadFailed() {
    autoRecoverySession();
    m_blockSet->getFileDownloadTask()->notifyDownloadFailed();
}

bool FileBlock::OnHead(Poco::Net::HTTPResponse& response) {
    int status = response.getStatus();
    std::string reason = response.getReason();
    if (isRedirect(status)) {
        log(logFrame("FileBlock::OnHead:文件（") + "）请求重定向，原因为:" + reason + "错误码为：" +
            std::to_string(status) + "头信息为:" + headerDump(response));
        // Redirects are counted over the life of the block, not per request; the eleventh fails
        // the task.
        if (++m_redirectCount > kMaxRedirects) {
            log(logFrame("FileBlock::OnHead:文件（") + "）重定向次数超过最大限制（" + std::to_string(kMaxRedirects) +
                "），连接请求失败");
            notifyDownloadFailed();
            return false;
        }
        m_location = response.get("Location", "");
        // The new address starts with a fresh reconnect count, and the resend that follows is
        // counted as its first.
        m_session->setReconnectCount(0);
        tryRequestAgain();
        return false;
    }
    if (status == 200 || status == 206) {
        if (!checkContentRange(response)) {
            tryRequestAgain();
            return false;
        }
        std::string lastModified = response.get("Last-Modified", "");
        if (!lastModified.empty()) m_blockSet->setLastModify(lastModified);
        return true;
    }
    log(logFrame("FileBlock::OnHead:文件（") + "）请求头不成功，原因为:" + reason + "错误码为：" +
        std::to_string(status) + "头信息为:" + headerDump(response));
    tryRequestAgain();
    return false;
}

// The stream has one write position for all blocks, so each write winds it back to 0 and then
// forward to this block's offset. With the set starting at 1000 and m_current at 1500, the bytes
// go to offset 500. A missing stream, or a position that did not reach the offset, leaves written
// at 0 and counts as a failed write.
bool FileBlock::writeBody(const char* data, uint64_t size) {
    MemoryDataStream* stream = m_dataStream.get();
    uint64_t offset = m_current - m_blockSet->getStartPos();
    int written = 0;
    if (stream) {
        stream->seekWriter(-static_cast<int64_t>(stream->written()));
        stream->seekWriter(static_cast<int64_t>(offset));
        if (stream->written() == offset) written = stream->write(data, static_cast<uint32_t>(size));
    }
    if (static_cast<uint64_t>(written) == size) return true;
    log(logFrame("FileBlock::OnBody:文件（") + "）下载过程中，文件流写入失败，要写入的字节数（" +
        std::to_string(size) + "），实际写入的字节数（" + std::to_string(written) + "）");
    return false;
}

// Returns true only for the call that completes the block: with 10 bytes left, a chunk of 16
// stores 10 and finishes it.
bool FileBlock::OnBody(char* data, unsigned int size) {
    if (size == 0 || m_current >= m_end) return false;
    // Bytes past the range are not the block's; what fits completes it.
    uint64_t wanted = std::min<uint64_t>(size, m_end - m_current);
    if (!writeBody(data, wanted)) {
        notifyDownloadFailed();
        return false;
    }
    // Advanced only after the write succeeded, since a retry requests from here, and before
    // updateDownloadBytes, which sums these positions.
    m_current += wanted;
    m_blockSet->updateDownloadBytes();
    if (!isDataCompleted()) return false;
    notifyDownloadSuccessed();
    return true;
}

void FileBlock::OnConnectClose() {
    if (!m_session) return;
    int count = m_session->getReconnectCount();
    if (count < m_session->getMaxReconnects()) {
        log(logFrame("FileBlock::OnConnectClose:文件（") + "）尝试第（" + std::to_string(count) + "）次重新连接");
        // Raised before sending, because a send that throws returns here at once and would
        // otherwise never stop. With a maximum of 3, counts 0, 1 and 2 send again and the next
        // loss fails the task.
        m_session->setReconnectCount(count + 1);
        _sendRequest();
        return;
    }
    log(logFrame("FileBlock::OnConnectClose:文件（") + "）重连次数超过最大限制，连接请求失败");
    notifyDownloadFailed();
}
