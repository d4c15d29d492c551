#pragma once
// The root's in-process LocalConnection channel: send queues a message, and each root
// update delivers every message queued before it, in sending order, to every connection
// registered under its name (names compare exactly). Messages that reach nobody are
// dropped; messages sent while an update delivers wait for the next one. The queue holds
// at most kMaxQueuedMessages (a receiver that sends to itself twice would double it at
// every update): sends past it are dropped, with one line of the log per manager. A
// connection is registered once, however often it connects.

#include "swf/core/ASValue.h"
#include "swf/core/Array.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"

namespace swf {

class ASLocalConnection;
class Player;

class LocalConnectionManager {
public:
    struct Message {
        String m_connection;
        String m_method;
        array<ASValue> m_args;
    };

    LocalConnectionManager();
    ~LocalConnectionManager();
    LocalConnectionManager(const LocalConnectionManager&) = delete;
    LocalConnectionManager& operator=(const LocalConnectionManager&) = delete;

    static constexpr int kMaxQueuedMessages = 1024;

    // Registers a connection (held strongly, in connecting order); false for one that is
    // registered already (logged once per manager), which stays where it is.
    bool addConnection(ASLocalConnection* connection);
    const array<smart_ptr<ASLocalConnection>>& getConnections() const { return m_connections; }

    // False when the queue is full and the message is dropped.
    bool send(const Message& message);
    // Messages sent by a receiving method during the pass stay queued for the next one.
    void update(Player* player);
    int getQueuedCount() const { return m_messages.size(); }
    // The collector's mark of every registered connection.
    void alive();

private:
    array<smart_ptr<ASLocalConnection>> m_connections;
    array<Message> m_messages;
    bool m_fullLogged = false;
    bool m_repeatLogged = false;
};

}  // namespace swf
