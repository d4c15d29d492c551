/*
 * Queues messages from send and hands them to the matching registered connections when update
 * runs. Both arrays belong to the manager; the connection array holds strong references, and no
 * method here removes an entry. Delivery runs script, which may call back into send or
 * addConnection, so update works on a queue it has swapped out.
 */
#include "swf/core/LocalConnectionManager.h"

#include <cstring>

#include "swf/core/ASEnvironment.h"
#include "swf/lib/ASLocalConnection.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Log.h"
#include "swf/runtime/StaticString.h"

namespace swf {

LocalConnectionManager::LocalConnectionManager() = default;

LocalConnectionManager::~LocalConnectionManager() = default;

bool LocalConnectionManager::addConnection(ASLocalConnection* connection) {
    if (!connection) return false;
    for (int i = 0; i < m_connections.size(); ++i) {
        if (m_connections[i].get_ptr() != connection) continue;
        // The flag is set at the first repeat and never cleared, so later repeats return false
        // silently.
        if (!m_repeatLogged) logMsg("LocalConnection.connect: the connection is registered already, not again\n");
        m_repeatLogged = true;
        return false;
    }
    m_connections.push_back(smart_ptr<ASLocalConnection>(connection));
    return true;
}

bool LocalConnectionManager::send(const Message& message) {
    // The test comes before the push: with 1023 waiting the message is taken as number 1024, and
    // the next one is refused.
    if (m_messages.size() >= kMaxQueuedMessages) {
        if (!m_fullLogged) logMsg("LocalConnection.send: %d messages wait already; more are dropped\n", kMaxQueuedMessages);
        m_fullLogged = true;
        return false;
    }
    m_messages.push_back(message);
    return true;
}

void LocalConnectionManager::update(Player* player) {
    // Only what was queued before the pass: a receiver that sends (to itself, say) is
    // heard at the next update, not again and again in this one. What it sends waits in
    // the emptied queue, under the queue's bound.
    array<Message> delivering;
    delivering.swap(m_messages);
    for (int i = 0; i < delivering.size(); ++i) {
        const Message& message = delivering[i];
        const StringI& method = asStringI(message.m_method);
        // The size is read again at each step, so a connection registered by a receiving method is
        // still reached by the message being delivered. The local strong reference stays valid if
        // that registration makes the array move its elements.
        for (int c = 0; c < m_connections.size(); ++c) {
            smart_ptr<ASLocalConnection> connection = m_connections[c];
            const String& name = connection->getConnectionName();
            if (&name != &message.m_connection && std::strcmp(name.c_str(), message.m_connection.c_str()) != 0)
                continue;
            ASValue function;
            if (!connection->getMember(method, &function) || !function.isFunction()) continue;
            ASEnvironment env(player, 1000);
            const int argCount = message.m_args.size();
            // Pushed from last to first so that argument 0 ends on top of the stack, where
            // getTopIndex points. The environment is new for each receiver, so one call's stack
            // does not reach the next.
            for (int a = argCount - 1; a >= 0; --a) env.push(message.m_args[a]);
            call_method(function, &env, ASValue(connection.get_ptr()), argCount, env.getTopIndex(), "localConnection");
        }
    }
}

void LocalConnectionManager::alive() {
    for (int i = 0; i < m_connections.size(); ++i) m_connections[i]->thisAlive();
}

}  // namespace swf
