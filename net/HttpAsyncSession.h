#pragma once
// One HTTP/1.1 connection of the multi-block downloader, driven by its socket reactor: it
// sends one request at a time from a write buffer, collects the response header (at most
// 4096 bytes) in a read buffer, hands the parsed header and then every chunk of body bytes
// to the request's HttpCallBack, and watches the connect, send and receive time-outs and
// the receive speed floor. The body is read in larger chunks than the header.
//
// Keep-alive reuse, an HTTP proxy with Basic authentication and a bounded number of
// silent reconnects while sending; every transfer stays within the rate limiter's
// allowance. A session that used up its share for a direction stops watching its socket
// for it until a tick gives it bytes again: a socket that stays readable would make every
// pass of the reactor find it ready at once. Used on the reactor's thread only (the wake
// of a tick made on another downloader's thread only registers the socket again).

#include <Poco/AbstractObserver.h>
#include <Poco/Clock.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/LowSpeedCheck.h"
#include "net/PocoMemoryDataStream.h"
#include "net/RateLimiterObject.h"
#include "net/SocketNotification.h"
#include "net/TimeStat.h"

class HttpCallBack;
class SocketReactor;

class HttpAsyncSession {
public:
    static constexpr uint32_t kBufferSize = 4096;
    // Once the header is in, body bytes are received this many at a time (they are handed
    // on at once, never kept).
    static constexpr uint32_t kBodyBufferSize = 256 * 1024;
    static constexpr int kDefaultMaxReconnects = 3;
    static constexpr float kDefaultTimeoutSeconds = 5.0f;
    static const char* const kUserAgent;

    HttpAsyncSession(const std::string& host, uint16_t port, SocketReactor* reactor);
    virtual ~HttpAsyncSession();
    HttpAsyncSession(const HttpAsyncSession&) = delete;
    HttpAsyncSession& operator=(const HttpAsyncSession&) = delete;

    // Queues one request for the callback (not owned). Name resolution, connect failures
    // and a header too large for the write buffer throw to the caller.
    void sendRequest(Poco::Net::HTTPRequest& request, HttpCallBack* callback);

    void close();
    void connectNB();
    virtual void registerConnector();
    virtual void unregisterConnector();
    // Forgets the request (buffers, callback, flags); the connection stays open.
    void reSet();
    // Closes, forgets the request and tells its callback.
    void connectClosed();
    // Sends the whole request again on a new connection while reconnects are left;
    // otherwise tells the callback.
    void tryReconnetNB();
    bool mustReconnect() const;
    virtual std::string proxyRequestPrefix() const;
    virtual void proxyAuthenticate(Poco::Net::HTTPRequest& request);

    void setHost(const std::string& host) { m_host = host; }
    const std::string& getHost() const { return m_host; }
    void setPort(uint16_t port) { m_port = port; }
    uint16_t getPort() const { return m_port; }
    void setKeepAlive(bool keepAlive) { m_keepAlive = keepAlive; }
    bool getKeepAlive() const { return m_keepAlive; }
    void setKeepAliveTimeout(const Poco::Timespan& timeout) { m_keepAliveTimeout = timeout; }
    const Poco::Timespan& getKeepAliveTimeout() const { return m_keepAliveTimeout; }
    void setProxy(const std::string& host, uint16_t port);
    void setProxyHost(const std::string& host);
    void setProxyPort(uint16_t port);
    const std::string& getProxyHost() const { return m_proxyHost; }
    uint16_t getProxyPort() const { return m_proxyPort; }
    void setProxyCredentials(const std::string& username, const std::string& password);
    void setProxyUsername(const std::string& username) { m_proxyUsername = username; }
    void setProxyPassword(const std::string& password) { m_proxyPassword = password; }
    const std::string& getProxyUsername() const { return m_proxyUsername; }
    const std::string& getProxyPassword() const { return m_proxyPassword; }

    int getReconnectCount() const { return m_reconnectCount; }
    void setReconnectCount(int count) { m_reconnectCount = count; }
    int getMaxReconnects() const { return m_maxReconnects; }
    void setMaxReconnects(int count) { m_maxReconnects = count; }
    void setTimeouts(float writeSeconds, float readSeconds, float connectSeconds);
    const TimeStat& writeTimer() const { return m_writeTimer; }
    const TimeStat& readTimer() const { return m_readTimer; }
    const TimeStat& connectTimer() const { return m_connectTimer; }
    // A response that brings fewer than floorBytes in periodSeconds ends the connection as
    // a read time-out does; 0 in either turns the floor off.
    void setLowSpeedLimit(uint32_t floorBytes, float periodSeconds) { m_lowSpeed.set(floorBytes, periodSeconds); }

    bool connected() const;
    bool isRequestSent() const { return m_requestSent; }
    bool isHeaderReceived() const { return m_headerReceived; }
    HttpCallBack* getCallback() const { return m_callback; }
    SocketReactor* getReactor() const { return m_reactor; }
    Poco::Net::StreamSocket& getSocket() { return m_socket; }

    // Called by the session's share, under the limiter's lock, when a tick gave it bytes
    // again for direction: the socket is watched for that direction again.
    void onRateAvailable(int direction);

    void onReadable(ReadableNotification* notification);
    void onWritable(WritableNotification* notification);
    void onError(ErrorNotification* notification);
    void onTimeout(TimeoutNotification* notification);
    void onReadTimeout(ReadTimeoutNotification* notification);
    void onWriteTimeout(WriteTimeoutNotification* notification);

    // The value of a Proxy-Authorization header for the credentials.
    static std::string basicCredentials(const std::string& username, const std::string& password);

protected:
    void OnError(int code);

private:
    enum ObserverIndex { kReadable, kWritable, kError, kTimeout, kReadTimeout, kWriteTimeout, kObserverCount };

    void freeBuffers();
    // Out of allowance for direction: waits for the next share, not watching the socket.
    void waitForShare(int direction);
    void receiveHeader();
    int socketDescriptor() const;

    Poco::Net::StreamSocket m_socket;
    SocketReactor* m_reactor;
    bool m_keepAlive = false;
    Poco::Timespan m_keepAliveTimeout;
    Poco::Clock m_lastRequest;
    std::string m_host;
    uint16_t m_port;
    HttpCallBack* m_callback = nullptr;
    bool m_headerReceived = false;
    bool m_requestSent = false;
    int m_reconnectCount = 0;
    int m_maxReconnects = kDefaultMaxReconnects;
    TimeStat m_writeTimer{kDefaultTimeoutSeconds};
    TimeStat m_readTimer{kDefaultTimeoutSeconds};
    TimeStat m_connectTimer{kDefaultTimeoutSeconds};
    LowSpeedCheck m_lowSpeed;
    std::vector<Poco::AbstractObserver*> m_observers;
    PocoMemoryDataStream* m_readBuffer = nullptr;
    PocoMemoryDataStream* m_writeBuffer = nullptr;
    std::string m_proxyHost;
    uint16_t m_proxyPort = 0;
    std::string m_proxyUsername;
    std::string m_proxyPassword;
    RateLimiterObject* m_limiter;
    // Per direction: the socket is not watched until the next share (under the limiter's
    // lock).
    bool m_waitingForShare[2] = {false, false};
};
