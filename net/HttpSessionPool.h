#pragma once
// Hands out HTTP sessions per host and port, keeps idle connected sessions for reuse and
// caps the number in use. Owns every session it created, idle or busy. Used on the
// downloader's reactor thread only, except for the proxy fields and the speed floor:
// callers set them (for the sessions created afterwards) from their own threads, so they
// have a lock.

#include <Poco/Mutex.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "net/LowSpeedCheck.h"

class HttpAsyncSession;
class SocketReactor;

class HttpSessionPool {
public:
    static constexpr int kMaxSessions = 10;
    static constexpr int kMaxReconnects = 5;
    static constexpr float kTimeoutSeconds = 10.0f;
    static constexpr float kKeepAliveSeconds = 60.0f;

    HttpSessionPool() = default;
    ~HttpSessionPool();
    HttpSessionPool(const HttpSessionPool&) = delete;
    HttpSessionPool& operator=(const HttpSessionPool&) = delete;

    // A session for the server, or null while the maximum is busy.
    HttpAsyncSession* getSession(const std::string& host, uint16_t port);
    // Takes a session back (busy or idle) and keeps it idle, its connection open.
    void recoverySession(HttpAsyncSession* session);
    // Forgets the session without deleting it.
    void removeSession(HttpAsyncSession* session);

    // The statistics may be read from any thread.
    int getBusyCount() const { return m_busyCount.load(); }
    int getIdleCount() const { return m_idleCount.load(); }
    uint32_t getHitCount() const { return m_hitCount.load(); }
    uint32_t getMissCount() const { return m_missCount.load(); }
    int getMaxSessions() const { return m_maxSessions; }

    void setReactor(SocketReactor* reactor) { m_reactor = reactor; }
    SocketReactor* getReactor() const { return m_reactor; }
    // Times of new sessions, in seconds.
    void setTimeouts(float writeSeconds, float readSeconds, float connectSeconds);
    void setKeepAliveTimeout(float seconds) { m_keepAliveTimeout = seconds; }
    // The speed floor of new sessions (0 in either turns it off).
    void setLowSpeedLimit(uint32_t floorBytes, float periodSeconds);

    void setProxyHost(const std::string& host);
    std::string getProxyHost() const;
    void setProxyPort(uint16_t port);
    uint16_t getProxyPort() const;
    void setProxyUsername(const std::string& username);
    std::string getProxyUsername() const;
    void setProxyPassword(const std::string& password);
    std::string getProxyPassword() const;

    static std::string key(const std::string& host, uint16_t port);

private:
    std::map<std::string, std::list<HttpAsyncSession*>> m_idle;
    std::list<HttpAsyncSession*> m_busy;
    std::atomic<int> m_busyCount{0};
    std::atomic<uint32_t> m_hitCount{0};
    std::atomic<uint32_t> m_missCount{0};
    std::atomic<int> m_idleCount{0};
    int m_maxSessions = kMaxSessions;
    int m_maxReconnects = kMaxReconnects;
    float m_writeTimeout = kTimeoutSeconds;
    float m_readTimeout = kTimeoutSeconds;
    float m_connectTimeout = kTimeoutSeconds;
    float m_keepAliveTimeout = kKeepAliveSeconds;
    // Guards what callers set from their own threads.
    mutable Poco::FastMutex m_settingsMutex;
    LowSpeedCheck m_lowSpeed;
    std::string m_proxyHost;
    uint16_t m_proxyPort = 0;
    std::string m_proxyUsername;
    std::string m_proxyPassword;
    SocketReactor* m_reactor = nullptr;
};
