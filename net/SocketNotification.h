#pragma once
// What the socket reactor hands its observers: one notification object per kind, owned by
// the reactor and reused for every delivery. While it is being delivered it names the
// socket it is delivered for; between deliveries it names the null socket.
//
// Besides readiness, error, time-out, idle and shutdown there are ReadTimeoutNotification
// and WriteTimeoutNotification: the base reactor never sends them, a subclass dispatches
// them to sockets that wanted to read or write but were not ready.

#include <Poco/AutoPtr.h>
#include <Poco/Net/Socket.h>
#include <Poco/Notification.h>

class SocketReactor;

class SocketNotification : public Poco::Notification {
public:
    explicit SocketNotification(SocketReactor* reactor) : m_reactor(reactor) {}

    SocketReactor& source() const { return *m_reactor; }
    Poco::Net::Socket socket() const { return m_socket; }
    void setSocket(const Poco::Net::Socket& socket) { m_socket = socket; }

    // The socket every notification names between deliveries.
    static const Poco::Net::Socket& nullSocket();

protected:
    ~SocketNotification() override = default;

private:
    SocketReactor* m_reactor;
    Poco::Net::Socket m_socket;
};

#define GC_SOCKET_NOTIFICATION(Name)                                         \
    class Name : public SocketNotification {                                 \
    public:                                                                  \
        explicit Name(SocketReactor* reactor) : SocketNotification(reactor) {} \
                                                                             \
    protected:                                                               \
        ~Name() override = default;                                          \
    }

GC_SOCKET_NOTIFICATION(ReadableNotification);
GC_SOCKET_NOTIFICATION(WritableNotification);
GC_SOCKET_NOTIFICATION(ErrorNotification);
GC_SOCKET_NOTIFICATION(TimeoutNotification);
GC_SOCKET_NOTIFICATION(IdleNotification);
GC_SOCKET_NOTIFICATION(ShutdownNotification);
GC_SOCKET_NOTIFICATION(ReadTimeoutNotification);
GC_SOCKET_NOTIFICATION(WriteTimeoutNotification);

#undef GC_SOCKET_NOTIFICATION
