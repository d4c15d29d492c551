/*
 * Moves sessions between a busy list and idle queues kept per "host:port". getSession takes an
 * idle session or creates one, and recoverySession puts it back for the next request to the same
 * server. The counters change together with the lists and are atomic, so other threads can read
 * them while the lists themselves stay on one thread. New sessions take their settings from the
 * pool's fields at creation.
 */
#include "net/HttpSessionPool.h"

#include <Poco/Timespan.h>

#include <algorithm>

#include "net/HttpAsyncSession.h"

// A session that removeSession took out is in neither container, so it is not deleted here.
HttpSessionPool::~HttpSessionPool() {
    for (HttpAsyncSession* session : m_busy) delete session;
    for (auto& entry : m_idle)
        for (HttpAsyncSession* session : entry.second) delete session;
}

// Text such as "example.com:80". The host is compared as given, so names differing only in case
// get separate queues.
std::string HttpSessionPool::key(const std::string& host, uint16_t port) {
    return host + ":" + std::to_string(port);
}

void HttpSessionPool::setTimeouts(float writeSeconds, float readSeconds, float connectSeconds) {
    m_writeTimeout = writeSeconds;
    m_readTimeout = readSeconds;
    m_connectTimeout = connectSeconds;
}

HttpAsyncSession* HttpSessionPool::getSession(const std::string& host, uint16_t port) {
    // Only busy sessions count towards the maximum: with 10 busy the next call gets null, even if
    // an idle session for that server exists.
    if (m_busyCount.load() >= m_maxSessions) return nullptr;
    HttpAsyncSession* session = nullptr;
    auto idle = m_idle.find(key(host, port));
    if (idle != m_idle.end() && !idle->second.empty()) {
        // The longest idle session goes first, since recoverySession appends at the back.
        session = idle->second.front();
        idle->second.pop_front();
        ++m_hitCount;
        --m_idleCount;
    } else {
        session = new HttpAsyncSession(host, port, m_reactor);
        session->setKeepAlive(true);
        // Timespan counts microseconds: 60 seconds become 60,000,000.
        session->setKeepAliveTimeout(Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(m_keepAliveTimeout * 1e6)));
        session->setTimeouts(m_writeTimeout, m_readTimeout, m_connectTimeout);
        session->setMaxReconnects(m_maxReconnects);
        // Held to the end of this branch, so that no caller changes a string while it is being
        // read. A reused session is not given these settings again.
        Poco::FastMutex::ScopedLock lock(m_settingsMutex);
        session->setProxy(m_proxyHost, m_proxyPort);
        session->setProxyCredentials(m_proxyUsername, m_proxyPassword);
        session->setLowSpeedLimit(m_lowSpeed.floorBytes(), m_lowSpeed.periodSeconds());
        ++m_missCount;
    }
    m_busy.push_back(session);
    ++m_busyCount;
    return session;
}

// Each counter drops only when the session was really found, so an unknown session changes
// nothing. The idle search reads the session's host and port, so it must still be alive: remove
// first, delete afterwards.
void HttpSessionPool::removeSession(HttpAsyncSession* session) {
    auto busy = std::find(m_busy.begin(), m_busy.end(), session);
    if (busy != m_busy.end()) {
        m_busy.erase(busy);
        --m_busyCount;
        return;
    }
    auto idle = m_idle.find(key(session->getHost(), session->getPort()));
    if (idle == m_idle.end()) return;
    auto it = std::find(idle->second.begin(), idle->second.end(), session);
    if (it == idle->second.end()) return;
    idle->second.erase(it);
    --m_idleCount;
}

void HttpSessionPool::recoverySession(HttpAsyncSession* session) {
    // Leaves the busy list or the old idle place first; otherwise the session would be listed
    // twice and could be handed out twice.
    removeSession(session);
    session->reSet();
    session->setReconnectCount(0);
    m_idle[key(session->getHost(), session->getPort())].push_back(session);
    ++m_idleCount;
}

void HttpSessionPool::setLowSpeedLimit(uint32_t floorBytes, float periodSeconds) {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    m_lowSpeed.set(floorBytes, periodSeconds);
}

void HttpSessionPool::setProxyHost(const std::string& host) {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    m_proxyHost = host;
}

std::string HttpSessionPool::getProxyHost() const {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    return m_proxyHost;
}

void HttpSessionPool::setProxyPort(uint16_t port) {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    m_proxyPort = port;
}

uint16_t HttpSessionPool::getProxyPort() const {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    return m_proxyPort;
}

void HttpSessionPool::setProxyUsername(const std::string& username) {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    m_proxyUsername = username;
}

std::string HttpSessionPool::getProxyUsername() const {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    return m_proxyUsername;
}

void HttpSessionPool::setProxyPassword(const std::string& password) {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    m_proxyPassword = password;
}

std::string HttpSessionPool::getProxyPassword() const {
    Poco::FastMutex::ScopedLock lock(m_settingsMutex);
    return m_proxyPassword;
}
