#pragma once
// The observers a socket reactor keeps for one socket, and which of the reactor's
// readiness notifications (readable, writable, error, time-out) any of them accepts: the
// run loop puts the socket into the matching select lists.

#include <Poco/AbstractObserver.h>
#include <Poco/AutoPtr.h>
#include <Poco/Mutex.h>
#include <Poco/Net/Socket.h>
#include <Poco/NotificationCenter.h>
#include <Poco/RefCountedObject.h>

#include <set>

class SocketNotification;
class SocketReactor;

class SocketNotifier : public Poco::RefCountedObject {
public:
    explicit SocketNotifier(const Poco::Net::Socket& socket) : m_socket(socket) {}

    // Adds the observer, then records the first of the reactor's readable, writable, error
    // and time-out notifications (in that order) that it accepts, if any.
    void addObserver(SocketReactor* reactor, const Poco::AbstractObserver& observer);
    // Removes the observer, then forgets the first of those four that it accepts.
    void removeObserver(SocketReactor* reactor, const Poco::AbstractObserver& observer);

    bool accepts(SocketNotification* notification) const;
    std::size_t countObservers() const { return m_center.countObservers(); }

    // Names this socket in the notification, delivers it to every observer that takes its
    // class and names the null socket again, also when an observer throws (the exception
    // is passed on).
    void dispatch(SocketNotification* notification);

    const Poco::Net::Socket& socket() const { return m_socket; }

protected:
    ~SocketNotifier() override = default;

private:
    SocketNotification* firstAccepted(SocketReactor* reactor, const Poco::AbstractObserver& observer) const;

    Poco::Net::Socket m_socket;
    // Registrations may come from any thread while the run loop reads the set.
    mutable Poco::FastMutex m_eventsMutex;
    std::set<SocketNotification*> m_events;
    Poco::NotificationCenter m_center;
};

typedef Poco::AutoPtr<SocketNotifier> SocketNotifierPtr;
