/*
 * Carries one transfer from its libcurl handle to the script handler. open() builds the handle
 * from the downloader's current options; libcurl then calls back through the three free functions,
 * which fill the body, refresh the activity time and write the trace. At the end the downloader
 * calls answersRange() and finishBody() while the handle exists, then close(), then
 * processState(). A body of known size lives in m_data, one of unknown size in m_growing until it
 * is finished, and m_bodyBytesTaken records its share of the shared budget until dropBody()
 * returns it.
 */
#include "net/DownloaderTask.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "net/ContentRange.h"
#include "net/LogRedaction.h"
#include "net/ScriptHandlerBridge.h"
#include "platform/engine/Log.h"

// libcurl takes plain function pointers, so this and the next two functions pass the call on to
// the task given as user data.
size_t save_task_data(char* bytes, size_t size, size_t count, void* userData) {
    return static_cast<Downloader::Task*>(userData)->onWrite(bytes, size, count);
}

size_t save_task_header(char* bytes, size_t size, size_t count, void* userData) {
    return static_cast<Downloader::Task*>(userData)->onHead(bytes, size, count);
}

int trace_task_transfer(CURL*, curl_infotype type, char* data, size_t size, void* userData) {
    return static_cast<Downloader::Task*>(userData)->onDebug(type, data, size);
}

Downloader::Task::Task(Downloader* downloader, int64_t id, const std::string& url, int handler,
                       int spare, int64_t startPos, int64_t dataSize)
    : m_id(id),
      m_url(url),
      m_handler(handler),
      m_spare(spare),
      m_startPos(startPos),
      m_dataSize(dataSize),
      m_downloader(downloader),
      m_retriesLeft(downloader->maxRetryCount()) {
    touch();
}

Downloader::Task::Task(Downloader* downloader, int64_t id, const std::string& url,
                       const std::map<std::string, std::string>& fields, int handler)
    : m_id(id),
      m_url(url),
      m_handler(handler),
      m_fields(fields),
      m_isPost(true),
      m_downloader(downloader),
      m_retriesLeft(downloader->maxRetryCount()) {
    touch();
}

// The transfer is stopped first, so no callback can arrive while the body goes. A handler that was
// not called is released here without a call.
Downloader::Task::~Task() {
    close();
    dropBody();
    ScriptHandlerBridge::releaseHandler(nullptr, m_handler);
    m_handler = 0;
}

void Downloader::Task::setCommonOptions() {
    const Downloader& d = *m_downloader;
    curl_easy_setopt(m_easy, CURLOPT_URL, m_url.c_str());
    // The URL comes from a script, and often from a server before that: http or https
    // only, for the first request as for every redirect.
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(m_easy, CURLOPT_VERBOSE, d.verbose() ? 1L : 0L);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGFUNCTION, trace_task_transfer);
    curl_easy_setopt(m_easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, save_task_data);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(d.connectTimeout()));
    // For libcurl 0 means no limit on the whole transfer, which is the downloader's default.
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT, static_cast<long>(d.totalTimeout()));
    curl_easy_setopt(m_easy, CURLOPT_USERAGENT, d.userAgent().c_str());
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, static_cast<long>(d.bufferSize()));
    // A server that trickles bytes is never silent long enough for the read time-out: below
    // the floor for a whole period the transfer fails, and is retried as any failure.
    if (d.lowSpeedBytes() > 0 && d.lowSpeedTime() > 0) {
        // libcurl wants bytes per second, so the floor is divided by the period and rounded up:
        // 1024 bytes in 30 seconds gives (1024 + 29) / 30 = 35. Rounding up also keeps a small
        // floor from becoming 0, which would turn the check off.
        long perSecond = (static_cast<long>(d.lowSpeedBytes()) + d.lowSpeedTime() - 1) / d.lowSpeedTime();
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, perSecond);
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(d.lowSpeedTime()));
    }
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, 10L);
    // A redirect may lead to http or https only (never file:, ftp: and the like).
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

// libcurl does not copy the form or the header list, so both are members and stay until close().
void Downloader::Task::setPostForm() {
    // No "Expect: 100-continue" round trip before the body.
    m_headers = curl_slist_append(m_headers, "Expect:");
    m_form = curl_mime_init(m_easy);
    for (const auto& field : m_fields) {
        curl_mimepart* part = curl_mime_addpart(m_form);
        curl_mime_name(part, field.first.c_str());
        // Given with its length, so a value may contain zero bytes.
        curl_mime_data(part, field.second.data(), field.second.size());
    }
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(m_easy, CURLOPT_MIMEPOST, m_form);
}

// Does nothing while a handle exists. A retry comes here again after close() and gets a fresh
// handle with the options of that moment.
void Downloader::Task::open() {
    if (m_easy) return;
    m_easy = curl_easy_init();
    if (!m_easy) return;
    setCommonOptions();
    if (m_isPost) setPostForm();

    if (m_dataSize != 0) {
        // The body buffer (exactly the requested bytes) is made when the first bytes come.
        std::string range = rangeText();
        // libcurl copies the string, so the local may go out of scope.
        curl_easy_setopt(m_easy, CURLOPT_RANGE, range.c_str());
    } else {
        // Only requests for a whole resource watch the headers, so that the body of an earlier
        // response is dropped when a new one begins.
        curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, save_task_header);
        curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    }
    curl_multi_add_handle(m_downloader->multi(), m_easy);
    // Time spent waiting in the queue does not count as silence.
    touch();
}

// Can be called repeatedly, as each pointer is cleared once freed. The handle leaves the multi
// handle before it is destroyed, and the form and headers it refers to are freed after it. The
// body stays, because processState() still needs it.
void Downloader::Task::close() {
    if (m_easy) {
        if (m_downloader->multi()) curl_multi_remove_handle(m_downloader->multi(), m_easy);
        curl_easy_cleanup(m_easy);
        m_easy = nullptr;
    }
    if (m_form) {
        curl_mime_free(m_form);
        m_form = nullptr;
    }
    if (m_headers) {
        curl_slist_free_all(m_headers);
        m_headers = nullptr;
    }
}

// Clears what the failed attempt left. The handler and the number of retries left are kept.
void Downloader::Task::resetForRetry() {
    m_state = kRunning;
    dropBody();
    touch();
}

// The last position is inclusive: start 100 and size 50 give "100-149".
std::string Downloader::Task::rangeText() const {
    return std::to_string(m_startPos) + "-" + std::to_string(m_startPos + m_dataSize - 1);
}

// Counts the bytes twice, for the downloader and for this task, so that dropBody() can return
// exactly this task's share.
bool Downloader::Task::takeBodyBytes(int64_t bytes) {
    if (!m_downloader->takeBodyBytes(bytes)) return false;
    m_bodyBytesTaken += bytes;
    return true;
}

void Downloader::Task::dropBody() {
    m_data = nullptr;
    m_growing.reset();
    m_expectedSize = -1;
    m_downloader->giveBodyBytes(m_bodyBytesTaken);
    m_bodyBytesTaken = 0;
}

// Any count other than the one delivered makes libcurl end the transfer with a write error, and
// the task then fails. The buffer is made when the first bytes arrive, since the announced length
// is known by then.
size_t Downloader::Task::onWrite(const char* bytes, size_t size, size_t count) {
    touch();
    size_t length = size * count;
    if (length == 0 || length > UINT32_MAX) return 0;
    if (m_data.isNull() && !m_growing && !startBody()) return 0;
    if (m_growing) return growBody(bytes, length);
    return static_cast<size_t>(m_data->write(bytes, static_cast<uint32_t>(length)));
}

// Chooses the buffer. A range or an announced length gets a fixed one, with its full size charged
// to the budget at once; an unknown length gets a growing one that is charged as it grows.
bool Downloader::Task::startBody() {
    int64_t size = m_dataSize;  // a range: exactly its bytes
    if (size < 0) return false;
    if (size == 0) {
        curl_off_t announced = -1;
        if (curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK) return false;
        if (announced == 0) return false;
        size = announced;  // -1 when unknown
    }
    // The stream takes a 32-bit size, so the cap may not exceed that even when the configured
    // maximum does.
    int64_t cap = std::min<int64_t>(m_downloader->maxBodySize(), UINT32_MAX);
    // refuseBody() returns 0, so this logs the refusal and gives false. An unknown size of -1
    // passes here and is checked in growBody().
    if (size > cap) return refuseBody(size, "cap", m_downloader->maxBodySize()) != 0;
    if (size < 0) {
        m_growing.reset(new GrowingBody);
        return true;
    }
    if (!takeBodyBytes(size)) return refuseBody(size, "budget", m_downloader->bodyBudget()) != 0;
    m_data = new MemoryDataStream(static_cast<uint32_t>(size));
    m_expectedSize = size;
    return m_data->data() != nullptr;
}

// The cap is measured against the length of the body, the budget against the memory the buffer
// holds, which is why only its increase is charged.
size_t Downloader::Task::growBody(const char* bytes, size_t length) {
    int64_t size = static_cast<int64_t>(m_growing->size() + length);
    if (size > m_downloader->maxBodySize()) return refuseBody(size, "cap", m_downloader->maxBodySize());
    int64_t more = static_cast<int64_t>(m_growing->heldAfter(length) - m_growing->held());
    if (!takeBodyBytes(more)) return refuseBody(size, "budget", m_downloader->bodyBudget());
    if (m_growing->append(bytes, length)) return length;
    // The buffer did not grow, so the charge made just above is undone in both counts.
    m_downloader->giveBodyBytes(more);
    m_bodyBytesTaken -= more;
    return 0;
}

// The 0 goes back through onWrite() to libcurl and ends the transfer.
size_t Downloader::Task::refuseBody(int64_t size, const char* limitName, int64_t limit) {
    engine::printLog("E: Task body of %s bytes passes the %s [%s] buffer[%s] [%s]\n", std::to_string(size).c_str(),
                     limitName, std::to_string(limit).c_str(), std::to_string(m_bodyBytesTaken).c_str(),
                     std::to_string(m_id).c_str());
    return 0;
}

// Runs for each header line. Headers come before their body, so the repeated drops find nothing to
// lose, and returning the full length lets the transfer go on.
size_t Downloader::Task::onHead(const char*, size_t size, size_t count) {
    touch();
    // A new response (after a redirect, say) starts with an empty body.
    dropBody();
    return size * count;
}

// libcurl calls this only in verbose mode. Text and headers are logged after redaction, payload
// just by its size. The return value has to be 0.
int Downloader::Task::onDebug(curl_infotype type, const char* data, size_t size) {
    std::string id = std::to_string(m_id);
    const char* label = nullptr;
    switch (type) {
    case CURLINFO_TEXT: {
        std::string text = redactFreeText(std::string(data, size));
        engine::printLog("[%s]== Info: %s", id.c_str(), text.c_str());
        return 0;
    }
    case CURLINFO_HEADER_IN:
    case CURLINFO_HEADER_OUT: {
        label = type == CURLINFO_HEADER_IN ? "<= Recv header" : "=> Send header";
        // Received headers come a line at a time: a folded line belongs to the one before.
        bool& secret = type == CURLINFO_HEADER_IN ? m_secretHeaderIn : m_secretHeaderOut;
        std::string text = redactFreeText(redactHeaderText(std::string(data, size), &secret));
        engine::printLog("[%s]%s(%dB)%s", id.c_str(), label, static_cast<int>(size), text.c_str());
        return 0;
    }
    case CURLINFO_DATA_IN: label = "<= Recv data"; break;
    case CURLINFO_DATA_OUT: label = "=> Send data"; break;
    case CURLINFO_SSL_DATA_IN: label = "<= Recv SSL data"; break;
    case CURLINFO_SSL_DATA_OUT: label = "=> Send SSL data"; break;
    default: return 0;
    }
    engine::printLog("[%s]%s(%dB)", id.c_str(), label, static_cast<int>(size));
    return 0;
}

// For start 100 and size 50, a 206 answer must name 100-149, and a 200 answer is refused; for
// start 0 a 200 answer is accepted. Must run before close(), since the header is read from the
// handle.
bool Downloader::Task::answersRange(long code) const {
    if (m_dataSize == 0) return true;
    std::string contentRange;
    curl_header* header = nullptr;
    // Request -1 is the last one made, so after redirects the final answer is read. A missing
    // header leaves the text empty, and a 206 then fails.
    if (curl_easy_header(m_easy, "Content-Range", 0, CURLH_HEADER, -1, &header) == CURLHE_OK && header->value)
        contentRange = header->value;
    bool matches;
    if (code == 206) {
        ContentRangeSpan span;
        matches = parseContentRange(contentRange, span) && span.first == static_cast<uint64_t>(m_startPos) &&
                  span.last == static_cast<uint64_t>(m_startPos + m_dataSize - 1);
    } else {
        // The whole resource: its first bytes are the range only when it starts at 0 (and
        // the body must then be exactly the range's size).
        matches = code == 200 && m_startPos == 0;
    }
    if (!matches)
        engine::printLog("E: Task range mismatch Range[%s] HttpCode[%d] Content-Range[%s] [%s]\n", rangeText().c_str(),
                         static_cast<int>(code), contentRange.c_str(), std::to_string(m_id).c_str());
    return matches;
}

// Joins a growing body into one block and checks that the body is complete. A transfer that
// delivered no bytes has no buffer and counts as failed.
bool Downloader::Task::finishBody() {
    if (m_growing) {
        MemoryDataStreamPtr whole = m_growing->flatten();
        if (whole.isNull()) return false;
        m_growing.reset();
        m_data = whole;
        // The charge changes from what the pieces took to the capacity of the joined block: with
        // 96 taken and a capacity of 64, 32 go back.
        m_downloader->giveBodyBytes(m_bodyBytesTaken - m_data->capacity());
        m_bodyBytesTaken = m_data->capacity();
    }
    if (m_data.isNull()) return false;
    // A body of unknown length has nothing to be compared with, so any length is accepted.
    if (m_expectedSize < 0) return true;
    return static_cast<int64_t>(m_data->written()) == m_expectedSize;
}

// True means the task is settled, false that it should be queued again. The downloader calls it
// after taking the task out of its lists, because the handler may call back into the downloader.
bool Downloader::Task::processState() {
    if (m_state == kSucceeded) {
        if (m_handler != 0) {
            log("Task download success notify");
            // Success is set only after finishBody() returned true, so the body exists. It is
            // passed with its length and may hold zero bytes.
            const MemoryDataStream& body = *m_data;
            std::vector<ScriptHandlerBridge::Arg> args{
                ScriptHandlerBridge::Arg::of("successed", 9),
                ScriptHandlerBridge::Arg::of(reinterpret_cast<const char*>(body.data()), body.written()),
            };
            ScriptHandlerBridge::callHandler(nullptr, m_handler, args);
            ScriptHandlerBridge::releaseHandler(nullptr, m_handler);
            // Cleared so that the handler is neither called nor released a second time.
            m_handler = 0;
        }
        return true;
    }
    // With 3 retries there are four attempts: the first three failures return false, and the
    // fourth reaches the handler.
    if (m_state == kFailed && m_retriesLeft > 0) {
        log("Task download failed , retry it");
        --m_retriesLeft;
        return false;
    }
    if (m_state == kFailed) {
        if (m_handler != 0) {
            log("Task download failed notify");
            std::vector<ScriptHandlerBridge::Arg> args{
                ScriptHandlerBridge::Arg::of("failed", 6),
                ScriptHandlerBridge::Arg::of(m_failureCode),
            };
            ScriptHandlerBridge::callHandler(nullptr, m_handler, args);
            ScriptHandlerBridge::releaseHandler(nullptr, m_handler);
            m_handler = 0;
        }
        return true;
    }
    // A cancelled task ends here with its handler uncalled.
    return true;
}

// Seconds since the last touch(), on a steady clock, so a change of the system time cannot cause a
// time-out.
double Downloader::Task::getWriteEclpse() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now() - m_lastActivity).count();
}

void Downloader::Task::log(const char* text) const {
    engine::printLog("TaskID[%s] : %s", std::to_string(m_id).c_str(), text);
}

void Downloader::Task::detailLog(const char* text) const {
    engine::printLog("TaskID[%s] URL[%s] LuaCallback[%d] StartPos[%s] DataSize[%s] RetryCount[%d] State[%d] : %s",
                     std::to_string(m_id).c_str(), redactUrl(m_url).c_str(), m_handler,
                     std::to_string(m_startPos).c_str(), std::to_string(m_dataSize).c_str(),
                     m_retriesLeft, m_state, text);
}
