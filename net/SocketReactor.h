#pragma once
// The event loop of the multi-block downloader: run() waits with select on every socket
// that has observers and delivers the readable, writable and error notifications to the
// observers of each ready socket. Before any ready socket is served, onBusy gets the three
// lists select left, so a subclass can see which registered sockets were not ready.
//
// With no socket to wait on the loop calls onIdle and goes round at once (the subclass
// paces it); a select that found nothing calls onTimeout; stop() ends the loop after the
// current pass, which then calls onShutdown.
//
// Registrations may change from any thread and from inside an observer; only the handler
// map is locked, never while an observer runs. Observers run on the loop's thread. The
// owner stops the loop and joins its thread before destroying the reactor.

#include <Poco/AbstractObserver.h>
#include <Poco/AutoPtr.h>
#include <Poco/Mutex.h>
#include <Poco/Net/Socket.h>
#include <Poco/Runnable.h>
#include <Poco/Timespan.h>

#include <atomic>
#include <map>
#include <vector>

#include "net/SocketNotification.h"
#include "net/SocketNotifier.h"

class SocketReactor : public Poco::Runnable {
public:
    typedef std::vector<Poco::Net::Socket> SocketList;

    static constexpr Poco::Timespan::TimeDiff kDefaultTimeoutMicroseconds = 250000;

    SocketReactor();
    explicit SocketReactor(const Poco::Timespan& timeout);
    ~SocketReactor() override;
    SocketReactor(const SocketReactor&) = delete;
    SocketReactor& operator=(const SocketReactor&) = delete;

    void run() override;
    // The loop ends after its current pass (no wake-up: a running select finishes first).
    void stop() { m_stop.store(true); }
    bool stopping() const { return m_stop.load(); }

    void setTimeout(const Poco::Timespan& timeout);
    Poco::Timespan getTimeout() const;

    void addEventHandler(const Poco::Net::Socket& socket, const Poco::AbstractObserver& observer);
    // A socket that is not registered is ignored.
    void removeEventHandler(const Poco::Net::Socket& socket, const Poco::AbstractObserver& observer);

    // To the observers of one socket; nothing when it is not registered.
    void dispatch(const Poco::Net::Socket& socket, SocketNotification* notification);
    // To every registered socket, in map order.
    void dispatch(SocketNotification* notification);

    SocketNotification* readableNotification() { return m_readable.get(); }
    SocketNotification* writableNotification() { return m_writable.get(); }
    SocketNotification* errorNotification() { return m_error.get(); }
    SocketNotification* timeoutNotification() { return m_timeout.get(); }
    SocketNotification* idleNotification() { return m_idle.get(); }
    SocketNotification* shutdownNotification() { return m_shutdown.get(); }

protected:
    typedef std::map<Poco::Net::Socket, SocketNotifierPtr> HandlerMap;

    virtual void onTimeout();
    virtual void onIdle();
    virtual void onShutdown();
    // The lists as select left them, before any of their sockets is served.
    virtual void onBusy(SocketList& readable, SocketList& writable, SocketList& except);

    // Counted references to every notifier, in map order, taken under the mutex.
    std::vector<SocketNotifierPtr> notifiers();
    // Delivers, handing any exception to Poco's error handler.
    void dispatch(SocketNotifierPtr notifier, SocketNotification* notification);

private:
    void pass();

    std::atomic<bool> m_stop{false};
    Poco::Timespan m_timeoutSpan;
    HandlerMap m_handlers;
    Poco::AutoPtr<ReadableNotification> m_readable;
    Poco::AutoPtr<WritableNotification> m_writable;
    Poco::AutoPtr<ErrorNotification> m_error;
    Poco::AutoPtr<TimeoutNotification> m_timeout;
    Poco::AutoPtr<IdleNotification> m_idle;
    Poco::AutoPtr<ShutdownNotification> m_shutdown;
    mutable Poco::FastMutex m_mutex;
    // Kept from one pass to the next.
    SocketList m_readList, m_writeList, m_exceptList;
};
