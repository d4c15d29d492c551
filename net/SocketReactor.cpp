/*
 * Each pass of the loop rebuilds three socket lists from the handler map, waits on them with
 * select and turns what select leaves into dispatch calls. The map is shared between threads, so
 * m_mutex is held just long enough to copy out sockets or counted notifier pointers, and observers
 * are called after it is released. Dispatch to a socket looks its notifier up again, while
 * dispatch without a socket walks a snapshot of the map. Both end in the overload that keeps an
 * observer's exception from leaving the loop.
 */
#include "net/SocketReactor.h"

#include "net/HandingErrors.h"

SocketReactor::SocketReactor() : SocketReactor(Poco::Timespan(kDefaultTimeoutMicroseconds)) {}

SocketReactor::SocketReactor(const Poco::Timespan& timeout)
    : m_timeoutSpan(timeout),
      m_readable(new ReadableNotification(this)),
      m_writable(new WritableNotification(this)),
      m_error(new ErrorNotification(this)),
      m_timeout(new TimeoutNotification(this)),
      m_idle(new IdleNotification(this)),
      m_shutdown(new ShutdownNotification(this)) {}

SocketReactor::~SocketReactor() = default;

void SocketReactor::setTimeout(const Poco::Timespan& timeout) {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    m_timeoutSpan = timeout;
}

Poco::Timespan SocketReactor::getTimeout() const {
    Poco::FastMutex::ScopedLock lock(m_mutex);
    return m_timeoutSpan;
}

// An exception that escapes a pass, for example from select, goes to handingErrors, and the loop
// carries on with the next pass.
void SocketReactor::run() {
    while (!m_stop.load()) handingErrors([this] { pass(); });
    onShutdown();
}

void SocketReactor::pass() {
    // select cuts its lists down to the ready sockets, so they have to be filled from the map
    // again on each pass.
    m_readList.clear();
    m_writeList.clear();
    m_exceptList.clear();
    int count = 0;
    Poco::Timespan timeout;
    {
        Poco::FastMutex::ScopedLock lock(m_mutex);
        // Copied under the lock, so select can wait without holding it; a new time-out takes
        // effect from the next pass.
        timeout = m_timeoutSpan;
        for (auto& entry : m_handlers) {
            const SocketNotifierPtr& notifier = entry.second;
            // One socket can go on several lists, one for each notification its notifier accepts;
            // count adds up list entries, not sockets.
            if (notifier->accepts(m_readable.get())) {
                m_readList.push_back(entry.first);
                ++count;
            }
            if (notifier->accepts(m_writable.get())) {
                m_writeList.push_back(entry.first);
                ++count;
            }
            if (notifier->accepts(m_error.get())) {
                m_exceptList.push_back(entry.first);
                ++count;
            }
        }
    }
    if (count == 0) {
        onIdle();
        return;
    }
    if (Poco::Net::Socket::select(m_readList, m_writeList, m_exceptList, timeout) == 0) {
        onTimeout();
        return;
    }
    onBusy(m_readList, m_writeList, m_exceptList);
    // An observer may unregister sockets while these loops run. The overload called here looks
    // each socket up again, so one removed earlier in the pass is skipped.
    for (const Poco::Net::Socket& s : m_readList) dispatch(s, m_readable.get());
    for (const Poco::Net::Socket& s : m_writeList) dispatch(s, m_writable.get());
    for (const Poco::Net::Socket& s : m_exceptList) dispatch(s, m_error.get());
}

void SocketReactor::addEventHandler(const Poco::Net::Socket& socket, const Poco::AbstractObserver& observer) {
    SocketNotifierPtr notifier;
    {
        Poco::FastMutex::ScopedLock lock(m_mutex);
        auto it = m_handlers.find(socket);
        if (it == m_handlers.end()) {
            notifier = new SocketNotifier(socket);
            // The first observer of a socket creates the notifier and later ones share it, which
            // keeps one map entry per socket.
            m_handlers[socket] = notifier;
        } else {
            notifier = it->second;
        }
    }
    notifier->addObserver(this, observer);
}

void SocketReactor::removeEventHandler(const Poco::Net::Socket& socket, const Poco::AbstractObserver& observer) {
    SocketNotifierPtr notifier;
    {
        Poco::FastMutex::ScopedLock lock(m_mutex);
        auto it = m_handlers.find(socket);
        if (it == m_handlers.end()) return;
        // This reference keeps the notifier alive for removeObserver below even when the map entry
        // is erased.
        notifier = it->second;
        if (notifier->countObservers() == 1) m_handlers.erase(it);
    }
    notifier->removeObserver(this, observer);
}

void SocketReactor::dispatch(const Poco::Net::Socket& socket, SocketNotification* notification) {
    SocketNotifierPtr notifier;
    {
        Poco::FastMutex::ScopedLock lock(m_mutex);
        auto it = m_handlers.find(socket);
        if (it == m_handlers.end()) return;
        notifier = it->second;
    }
    dispatch(notifier, notification);
}

std::vector<SocketNotifierPtr> SocketReactor::notifiers() {
    std::vector<SocketNotifierPtr> copies;
    Poco::FastMutex::ScopedLock lock(m_mutex);
    copies.reserve(m_handlers.size());
    for (auto& entry : m_handlers) copies.push_back(entry.second);
    return copies;
}

void SocketReactor::dispatch(SocketNotification* notification) {
    // The snapshot lets observers add or remove handlers without breaking the iteration; a
    // notifier removed meanwhile is still called.
    for (SocketNotifierPtr notifier : notifiers()) dispatch(notifier, notification);
}

void SocketReactor::dispatch(SocketNotifierPtr notifier, SocketNotification* notification) {
    // The exception is stopped per notifier, so the remaining ones still get their notification.
    handingErrors([&] { notifier->dispatch(notification); });
}

void SocketReactor::onTimeout() { dispatch(m_timeout.get()); }

void SocketReactor::onIdle() { dispatch(m_idle.get()); }

void SocketReactor::onShutdown() { dispatch(m_shutdown.get()); }

void SocketReactor::onBusy(SocketList&, SocketList&, SocketList&) {}
