/*
 * Drives one request at a time over a non-blocking socket. sendRequest writes the request into a
 * buffer and registers the observers; onWritable drains that buffer, then onReadable gathers the
 * header, receiveHeader parses it, and the callback gets the head and the body pieces. Failed
 * sends go through tryReconnetNB, while other failures end in connectClosed, which tells the
 * callback. The two buffer pointers double as state: null means nothing left to send, or no
 * response expected. After a response, reSet must run before the next sendRequest, because only it
 * clears m_headerReceived; otherwise the next header would be handed on as body.
 */
#include "net/HttpAsyncSession.h"

#include <Poco/Base64Encoder.h>
#include <Poco/CountingStream.h>
#include <Poco/Exception.h>
#include <Poco/MemoryStream.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Observer.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "net/FileDownloadLog.h"
#include "net/HttpCallBack.h"
#include "net/RateLimiter.h"
#include "net/SocketReactor.h"

using filedownload::format;
using filedownload::log;

const char* const HttpAsyncSession::kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)";

namespace {

const char kHeaderEnd[] = "\r\n\r\n";

// A session's share of the rate limiter: the tick that refills it wakes the session.
class SessionShare : public RateLimiterObject {
public:
    explicit SessionShare(HttpAsyncSession* session) : m_session(session) {}
    void OnRateAvailable(int direction) override { m_session->onRateAvailable(direction); }

private:
    HttpAsyncSession* m_session;
};

}  // namespace

HttpAsyncSession::HttpAsyncSession(const std::string& host, uint16_t port, SocketReactor* reactor)
    : m_reactor(reactor), m_host(host), m_port(port), m_limiter(new SessionShare(this)) {
    // The slots follow ObserverIndex, because waitForShare, onRateAvailable and onWritable add or
    // remove single observers by that index.
    m_observers.resize(kObserverCount);
    m_observers[kReadable] = new Poco::Observer<HttpAsyncSession, ReadableNotification>(*this, &HttpAsyncSession::onReadable);
    m_observers[kWritable] = new Poco::Observer<HttpAsyncSession, WritableNotification>(*this, &HttpAsyncSession::onWritable);
    m_observers[kError] = new Poco::Observer<HttpAsyncSession, ErrorNotification>(*this, &HttpAsyncSession::onError);
    m_observers[kTimeout] = new Poco::Observer<HttpAsyncSession, TimeoutNotification>(*this, &HttpAsyncSession::onTimeout);
    m_observers[kReadTimeout] =
        new Poco::Observer<HttpAsyncSession, ReadTimeoutNotification>(*this, &HttpAsyncSession::onReadTimeout);
    m_observers[kWriteTimeout] =
        new Poco::Observer<HttpAsyncSession, WriteTimeoutNotification>(*this, &HttpAsyncSession::onWriteTimeout);
}

// Deregistration comes before the deletes: removing the observers and the share from the reactor
// and the limiter needs those objects to exist still.
HttpAsyncSession::~HttpAsyncSession() {
    close();
    unregisterConnector();
    freeBuffers();
    for (Poco::AbstractObserver* observer : m_observers) delete observer;
    delete m_limiter;
}

// True as soon as the socket has a descriptor, so a connect that is still in progress counts as
// connected too.
bool HttpAsyncSession::connected() const { return m_socket.impl()->initialized(); }

int HttpAsyncSession::socketDescriptor() const { return static_cast<int>(m_socket.impl()->sockfd()); }

void HttpAsyncSession::freeBuffers() {
    delete m_readBuffer;
    m_readBuffer = nullptr;
    delete m_writeBuffer;
    m_writeBuffer = nullptr;
}

void HttpAsyncSession::setTimeouts(float writeSeconds, float readSeconds, float connectSeconds) {
    m_writeTimer.setSeconds(writeSeconds);
    m_readTimer.setSeconds(readSeconds);
    m_connectTimer.setSeconds(connectSeconds);
}

// Refused once a socket is open, because connectNB has already chosen its peer from these fields
// and a change would not reach that connection.
void HttpAsyncSession::setProxy(const std::string& host, uint16_t port) {
    if (connected())
        throw Poco::IllegalStateException("Cannot set the proxy host and port for an already connected session");
    m_proxyHost = host;
    m_proxyPort = port;
}

void HttpAsyncSession::setProxyHost(const std::string& host) {
    if (connected()) throw Poco::IllegalStateException("Cannot set the proxy host for an already connected session");
    m_proxyHost = host;
}

void HttpAsyncSession::setProxyPort(uint16_t port) {
    if (connected())
        throw Poco::IllegalStateException("Cannot set the proxy port number for an already connected session");
    m_proxyPort = port;
}

// Allowed on an open connection, unlike the proxy address: the credentials are read afresh for
// each request.
void HttpAsyncSession::setProxyCredentials(const std::string& username, const std::string& password) {
    m_proxyUsername = username;
    m_proxyPassword = password;
}

// The caller's request object is changed here: headers are added and, with a proxy, the URI gets a
// prefix. Pass a fresh one for each call, or the prefix would be added again.
void HttpAsyncSession::sendRequest(Poco::Net::HTTPRequest& request, HttpCallBack* callback) {
    m_callback = callback;
    // An open connection is reused only with keep-alive on and while its last request is recent
    // enough; otherwise it is closed and the branch below connects anew.
    if (connected() && (!m_keepAlive || mustReconnect())) close();
    if (connected()) {
        // Removing first keeps the observers from being registered twice, and registering again
        // restarts the connect timer, which then covers the wait for the first byte on a reused
        // connection as well.
        unregisterConnector();
        registerConnector();
    } else {
        connectNB();
    }
    request.setKeepAlive(m_keepAlive);
    if (!request.has(Poco::Net::HTTPRequest::HOST)) request.setHost(m_host, m_port);
    if (!m_proxyHost.empty()) {
        // A proxy needs the absolute URI to know the origin server. The Host header set above
        // names the origin too, not the proxy.
        request.setURI(proxyRequestPrefix() + request.getURI());
        proxyAuthenticate(request);
    }
    freeBuffers();
    m_readBuffer = new PocoMemoryDataStream(kBufferSize);
    m_writeBuffer = new PocoMemoryDataStream(kBufferSize);
    request.set("Accept", "*/*");
    request.set("User-Agent", kUserAgent);

    // The request is written twice, first only to count its bytes, so one that is too large throws
    // before anything is put in the buffer. The second pass fills the buffer's memory directly,
    // which is why notifyWriteSize must report the size afterwards.
    Poco::CountingOutputStream counter;
    request.write(counter);
    uint32_t size = static_cast<uint32_t>(counter.chars());
    if (size > m_writeBuffer->freeSpace()) m_writeBuffer->notifyWriteSize(size);  // throws
    Poco::MemoryOutputStream out(m_writeBuffer->writeCursor(), m_writeBuffer->freeSpace());
    request.write(out);
    m_writeBuffer->notifyWriteSize(size);
    m_requestSent = true;
    // The keep-alive span is measured from here, when the request is queued, and not from the end
    // of its response.
    m_lastRequest.update();
}

// The observers are removed while the socket still has its descriptor, and the log line needs it
// as well. Buffers and callback stay untouched, which tryReconnetNB relies on to send the request
// again.
void HttpAsyncSession::close() {
    unregisterConnector();
    log(format("关闭链接：%p SocketID:%d", static_cast<void*>(this), socketDescriptor()));
    m_socket.close();
}

// Resolving the host name happens in SocketAddress, blocks this thread and throws on failure. The
// connect itself returns before the handshake is over; its result arrives later as a writable or
// an error event.
void HttpAsyncSession::connectNB() {
    if (m_proxyHost.empty())
        m_socket.connectNB(Poco::Net::SocketAddress(m_host, m_port));
    else
        m_socket.connectNB(Poco::Net::SocketAddress(m_proxyHost, m_proxyPort));
    registerConnector();
}

void HttpAsyncSession::registerConnector() {
    for (Poco::AbstractObserver* observer : m_observers) m_reactor->addEventHandler(m_socket, *observer);
    // Runs until the first byte is sent or received, so it limits more than the handshake alone.
    m_connectTimer.start();
    RateLimiter::getSingleton().AddObject(m_limiter);
}

void HttpAsyncSession::unregisterConnector() {
    // Out of the limiter first: from then on no tick wakes the session, which would watch
    // the socket again. (The limiter is gone only when its owner broke the order of
    // destruction; nothing is left to remove then.)
    if (RateLimiter* limiter = RateLimiter::getSingletonPtr()) limiter->RemoveObject(m_limiter);
    // A mark left set would make waitForShare return early after the next registration, with the
    // socket still being watched.
    m_waitingForShare[RateLimiter::kReceive] = m_waitingForShare[RateLimiter::kSend] = false;
    for (Poco::AbstractObserver* observer : m_observers) m_reactor->removeEventHandler(m_socket, *observer);
    m_writeTimer.disable();
    m_readTimer.disable();
    m_connectTimer.disable();
    m_lowSpeed.disable();
}

void HttpAsyncSession::waitForShare(int direction) {
    // Held across Wait, the mark and the removal. A tick between them would find the mark unset
    // and do nothing, and the socket would then stay unwatched although its share had come.
    Poco::Mutex::ScopedLock lock(RateLimiter::getSingleton().mutex());
    m_limiter->Wait(direction);
    if (m_waitingForShare[direction]) return;
    m_waitingForShare[direction] = true;
    m_reactor->removeEventHandler(m_socket, *m_observers[direction == RateLimiter::kReceive ? kReadable : kWritable]);
}

void HttpAsyncSession::onRateAvailable(int direction) {
    // A tick for a direction that is not waiting must not register the observer a second time.
    if (!m_waitingForShare[direction]) return;
    m_waitingForShare[direction] = false;
    m_reactor->addEventHandler(m_socket, *m_observers[direction == RateLimiter::kReceive ? kReadable : kWritable]);
}

// The reconnect count is not cleared here; setReconnectCount is the way to set it back.
void HttpAsyncSession::reSet() {
    unregisterConnector();
    freeBuffers();
    m_headerReceived = false;
    m_requestSent = false;
    m_callback = nullptr;
}

void HttpAsyncSession::connectClosed() {
    close();
    // Kept in a local because reSet clears the member. The callback is called last, when the
    // session has already forgotten the request, so nothing here overwrites a request it may
    // start.
    HttpCallBack* callback = m_callback;
    reSet();
    if (callback) callback->OnConnectClose();
}

void HttpAsyncSession::tryReconnetNB() {
    // Part of the request may have gone out on the old connection; the new one has to get it from
    // its first byte.
    if (m_writeBuffer) m_writeBuffer->rewindReader();
    close();
    // With the default limit of 3, calls that find a count of 0, 1 or 2 reconnect, and the one
    // that finds 3 gives up.
    if (m_reconnectCount >= m_maxReconnects) {
        if (m_callback) m_callback->OnConnectClose();
        return;
    }
    log(format("HttpAsyncSession::tryReconnetNB:尝试第（%d）次重连", m_reconnectCount));
    try {
        connectNB();
    } catch (Poco::Exception& e) {
        // A connect that fails at once ends the request like a lost connection.
        log("HttpAsyncSession::tryReconnetNB:重连失败" + e.displayText());
        connectClosed();
        return;
    }
    // Reached only when the connect was started, so an attempt that throws is not counted.
    ++m_reconnectCount;
}

// The keep-alive span is zero until setKeepAliveTimeout is called, and a zero span has always
// elapsed, so until then each request gets a new connection.
bool HttpAsyncSession::mustReconnect() const { return m_lastRequest.isElapsed(m_keepAliveTimeout.totalMicroseconds()); }

std::string HttpAsyncSession::proxyRequestPrefix() const {
    char prefix[1024];
    std::snprintf(prefix, sizeof prefix, "http://%s:%d", m_host.c_str(), static_cast<int>(m_port));
    return prefix;
}

// For the user name "a" and the password "b" the encoded text is "a:b" and the result "Basic
// YTpi".
std::string HttpAsyncSession::basicCredentials(const std::string& username, const std::string& password) {
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    encoder.rdbuf()->setLineLength(0);  // a header value has no line breaks
    encoder << username << ':' << password;
    // Writes out the last incomplete group with its padding; without it up to two final bytes
    // would be missing.
    encoder.close();
    return "Basic " + out.str();
}

void HttpAsyncSession::proxyAuthenticate(Poco::Net::HTTPRequest& request) {
    // A password without a user name sends no header.
    if (m_proxyUsername.empty()) return;
    request.set("Proxy-Authorization", basicCredentials(m_proxyUsername, m_proxyPassword));
}

void HttpAsyncSession::onWritable(WritableNotification* notification) {
    // Poco::Observer gives the handler its own reference to the notification. Releasing it first,
    // as the other handlers do, means no early return can leak it.
    notification->release();
    // Nothing is left to send. An idle socket is nearly always writable, so watching it further
    // would wake the reactor for nothing.
    if (!m_writeBuffer) {
        m_reactor->removeEventHandler(m_socket, *m_observers[kWritable]);
        m_reactor->removeEventHandler(m_socket, *m_observers[kWriteTimeout]);
        return;
    }
    int64_t allowance = m_limiter->allowance(RateLimiter::kSend);
    if (allowance == 0) {
        waitForShare(RateLimiter::kSend);
        return;
    }
    uint32_t size = m_writeBuffer->unread();
    // With 900 bytes unread and an allowance of 300, 300 are sent now and the other 600 wait for
    // later writable events.
    if (allowance != RateLimiterObject::kUnlimited && allowance < size) size = static_cast<uint32_t>(allowance);
    int sent;
    try {
        // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error, caught
        // below, instead of a SIGPIPE that would end the process.
        sent = m_socket.sendBytes(m_writeBuffer->readCursor(), static_cast<int>(size), MSG_NOSIGNAL);
    } catch (Poco::Exception& e) {
        log("HttpAsyncSession::onWritable:发送数据异常" + e.displayText() + "，尝试重新连接");
        tryReconnetNB();
        return;
    }
    if (sent == 0) {
        log("HttpAsyncSession::onWritable:发送了0个字节，尝试重新连接");
        tryReconnetNB();
        return;
    }
    if (sent < 0) return;  // not writable after all
    m_limiter->UpdateUsage(RateLimiter::kSend, sent);
    // A sent byte proves the connection is up, so the write timer takes over. It is started again
    // after each partial send and so limits the gap between sends, not the whole request.
    m_connectTimer.disable();
    m_writeTimer.start();
    m_writeBuffer->notifyReadSize(static_cast<uint32_t>(sent));
    if (m_writeBuffer->unread() > 0) return;
    // From here on the request cannot be sent again. The read timer and the speed floor start only
    // now, so time spent sending is not charged to the response.
    delete m_writeBuffer;
    m_writeBuffer = nullptr;
    m_reactor->removeEventHandler(m_socket, *m_observers[kWritable]);
    m_reactor->removeEventHandler(m_socket, *m_observers[kWriteTimeout]);
    m_writeTimer.disable();
    m_readTimer.start();
    m_lowSpeed.start(static_cast<uint32_t>(getMilliseconds()));
}

void HttpAsyncSession::onReadable(ReadableNotification* notification) {
    notification->release();
    if (!m_readBuffer) return;
    // Happens once per response, at the first readable event after the header.
    if (m_headerReceived && m_readBuffer->capacity() < kBodyBufferSize) {
        delete m_readBuffer;  // empty: body bytes never stay in it
        // Cleared before the allocation: if new throws, the destructor must not delete the old
        // buffer again.
        m_readBuffer = nullptr;
        m_readBuffer = new PocoMemoryDataStream(kBodyBufferSize);
    }
    uint32_t free = m_readBuffer->freeSpace();
    // A header that fills the whole buffer without its closing blank line can never be completed,
    // so the request ends here.
    if (free == 0) {
        log("HttpAsyncSession::onReadable:头数据尚未接收完毕，但内部缓冲区已用完，尝试重新连接");
        connectClosed();
        return;
    }
    int64_t allowance = m_limiter->allowance(RateLimiter::kReceive);
    if (allowance == 0) {
        waitForShare(RateLimiter::kReceive);
        return;
    }
    uint32_t size = free;
    // The read is cut to the allowance; what stays in the socket keeps it readable for a later
    // pass.
    if (allowance != RateLimiterObject::kUnlimited && allowance < size) size = static_cast<uint32_t>(allowance);
    int received;
    try {
        received = m_socket.receiveBytes(m_readBuffer->writeCursor(), static_cast<int>(size));
    } catch (Poco::Exception& e) {
        log("HttpAsyncSession::onReadable:读取数据异常" + e.displayText() + "，尝试重新连接");
        connectClosed();
        return;
    }
    if (received == 0) {
        log("HttpAsyncSession::onReadable:读取了0个字节，连接断开了，尝试重新连接");
        connectClosed();
        return;
    }
    if (received < 0) return;  // nothing there after all
    m_limiter->UpdateUsage(RateLimiter::kReceive, received);
    m_connectTimer.disable();
    // Each byte restarts the read time-out; only the speed floor catches a trickle.
    m_readTimer.restart();
    // Counted before the check, so the bytes just read speak for the connection. If it is still
    // too slow, they are dropped with the buffer.
    m_lowSpeed.count(static_cast<uint32_t>(received));
    if (m_lowSpeed.tooSlow(static_cast<uint32_t>(getMilliseconds()))) {
        log(format("HttpAsyncSession::onReadable：接收速度过低，（%f秒）内只收到（%llu）字节，低于（%u）字节，重新连接",
                   static_cast<double>(m_lowSpeed.periodSeconds()),
                   static_cast<unsigned long long>(m_lowSpeed.periodBytes()), m_lowSpeed.floorBytes()));
        connectClosed();
        return;
    }
    // receiveBytes wrote straight into the buffer's memory; this moves the write cursor past those
    // bytes.
    m_readBuffer->notifyWriteSize(static_cast<uint32_t>(received));
    if (!m_headerReceived) {
        receiveHeader();
        return;
    }
    if (m_readBuffer->unread() > 0 && m_callback) m_callback->OnBody(m_readBuffer->readCursor(), m_readBuffer->unread());
    // OnBody may have ended the request and freed the buffer, so the pointer is tested again.
    if (m_readBuffer) m_readBuffer->empty();
}

void HttpAsyncSession::receiveHeader() {
    char* begin = m_readBuffer->readCursor();
    char* end = m_readBuffer->writeCursor();
    // The search covers everything received so far on each call, so an end mark split between two
    // reads is still found. The bound of 4 leaves out the array's terminating null.
    char* found = std::search(begin, end, kHeaderEnd, kHeaderEnd + 4);
    if (found == end) return;  // wait for the rest
    // What remains unread is body: of 300 bytes received with a 240-byte header, 60 go to OnBody
    // below.
    m_readBuffer->setReadCursor(found + 4);
    Poco::Net::HTTPResponse response;
    try {
        Poco::MemoryInputStream in(m_readBuffer->data(), static_cast<std::size_t>(found + 4 - m_readBuffer->data()));
        response.read(in);
    } catch (Poco::Exception& e) {
        log("HttpAsyncSession::onReadable:响应头无法解析（" + e.displayText() + "），关闭连接");
        connectClosed();
        return;
    }
    // Set before OnHead, because the callback may reset the session and a later assignment would
    // undo that.
    m_headerReceived = true;
    if (!m_callback || !m_callback->OnHead(response)) return;
    // A freed buffer shows that OnHead ended the request. reSet clears the callback along with it,
    // so this test also guards the calls below.
    if (!m_readBuffer) return;
    if (m_readBuffer->unread() > 0) m_callback->OnBody(m_readBuffer->readCursor(), m_readBuffer->unread());
    if (m_readBuffer) m_readBuffer->empty();
}

namespace {

std::string connectTimeoutLine(const TimeStat& timer) {
    return format("HttpAsyncSession::onTimeout：连接超时，连接超时时间为（%f秒）,重新连接",
                  static_cast<double>(timer.seconds()));
}

// Used by both onTimeout and onWriteTimeout, so the two report a stalled send in the same words.
std::string writeTimeoutLine(const TimeStat& timer) {
    return format("HttpAsyncSession::onTimeout：发送数据超时，发送超时时间为（%f秒）,重新连接",
                  static_cast<double>(timer.seconds()));
}

std::string readTimeoutLine(const TimeStat& timer) {
    return format("HttpAsyncSession::onTimeout：读取数据超时，读取超时时间为（%f秒）,重新连接",
                  static_cast<double>(timer.seconds()));
}

}  // namespace

// The notification is only a prompt; the timers decide. The first expired one, in the order
// connect, write, read, is logged, and the connection is closed once even if several have run out.
// A running transfer leaves through the last branch.
void HttpAsyncSession::onTimeout(TimeoutNotification* notification) {
    notification->release();
    if (m_connectTimer.enabled() && m_connectTimer.checkTimeout()) {
        log(connectTimeoutLine(m_connectTimer));
    } else if (m_writeTimer.enabled() && m_writeTimer.checkTimeout()) {
        log(writeTimeoutLine(m_writeTimer));
    } else if (m_readTimer.enabled() && m_readTimer.checkTimeout()) {
        log(readTimeoutLine(m_readTimer));
    } else {
        return;
    }
    // Unlike a failed send, a time-out is not retried silently: the callback learns of it and
    // decides what comes next.
    connectClosed();
}

void HttpAsyncSession::onReadTimeout(ReadTimeoutNotification* notification) {
    notification->release();
    // Closing disables the timers, so a notification that arrives after the request has ended
    // stops here and the callback is not told twice.
    if (!m_readTimer.enabled() || !m_readTimer.checkTimeout()) return;
    log(readTimeoutLine(m_readTimer));
    connectClosed();
}

void HttpAsyncSession::onWriteTimeout(WriteTimeoutNotification* notification) {
    notification->release();
    // The write timer is enabled only after a first partial send; a connection that never accepted
    // a byte falls to the connect timer in onTimeout.
    if (!m_writeTimer.enabled() || !m_writeTimer.checkTimeout()) return;
    log(writeTimeoutLine(m_writeTimer));
    connectClosed();
}

void HttpAsyncSession::onError(ErrorNotification* notification) {
    notification->release();
    // The error of a non-blocking connect, such as ECONNREFUSED, is fetched from the socket here.
    // Reading it also clears it, so it is read once and passed on.
    OnError(m_socket.impl()->socketError());
}

// The code is only logged; each error ends the request the same way.
void HttpAsyncSession::OnError(int code) {
    log("HttpAsyncSession::OnError:请求连接失败，尝试重新连接，" + std::to_string(code));
    connectClosed();
}
