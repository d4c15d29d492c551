/*
 * Ties one socket's observers to the select lists it belongs in. Registration passes each observer
 * to the notification center and marks the readiness kind it takes; accepts answers from those
 * marks, and dispatch delivers through the center. The marks have their own lock, which is not
 * held while observers run, so a handler can register or unregister from inside a delivery.
 */
#include "net/SocketNotifier.h"

#include "net/SocketNotification.h"
#include "net/SocketReactor.h"

// An observer that takes none of these four, such as one for read time-outs, still receives
// dispatches but leaves no mark.
SocketNotification* SocketNotifier::firstAccepted(SocketReactor* reactor,
                                                   const Poco::AbstractObserver& observer) const {
    SocketNotification* candidates[] = {reactor->readableNotification(), reactor->writableNotification(),
                                        reactor->errorNotification(), reactor->timeoutNotification()};
    for (SocketNotification* n : candidates)
        if (observer.accepts(n)) return n;
    return nullptr;
}

void SocketNotifier::addObserver(SocketReactor* reactor, const Poco::AbstractObserver& observer) {
    m_center.addObserver(observer);
    SocketNotification* n = firstAccepted(reactor, observer);
    if (!n) return;
    Poco::FastMutex::ScopedLock lock(m_eventsMutex);
    m_events.insert(n);
}

void SocketNotifier::removeObserver(SocketReactor* reactor, const Poco::AbstractObserver& observer) {
    m_center.removeObserver(observer);
    SocketNotification* n = firstAccepted(reactor, observer);
    if (!n) return;
    Poco::FastMutex::ScopedLock lock(m_eventsMutex);
    m_events.erase(n);
}

bool SocketNotifier::accepts(SocketNotification* notification) const {
    Poco::FastMutex::ScopedLock lock(m_eventsMutex);
    return m_events.count(notification) != 0;
}

void SocketNotifier::dispatch(SocketNotification* notification) {
    notification->setSocket(m_socket);
    try {
        // The true makes the pointer take its own reference. Without it, the release after posting
        // would drop the reactor's reference to a notification that is reused.
        m_center.postNotification(Poco::Notification::Ptr(notification, true));
    } catch (...) {
        // A Poco socket is a counted handle, so leaving it in the reused notification would keep
        // the connection's socket object alive after the delivery.
        notification->setSocket(SocketNotification::nullSocket());
        throw;
    }
    notification->setSocket(SocketNotification::nullSocket());
}
