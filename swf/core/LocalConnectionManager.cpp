#include "swf/core/LocalConnectionManager.h"

#include <cstring>

#include "swf/core/ASEnvironment.h"
#include "swf/lib/ASLocalConnection.h"
#include "swf/core/CallMethod.h"
#include "swf/runtime/StaticString.h"

namespace swf {

LocalConnectionManager::LocalConnectionManager() = default;

LocalConnectionManager::~LocalConnectionManager() = default;

void LocalConnectionManager::addConnection(ASLocalConnection* connection) {
    if (connection) m_connections.push_back(smart_ptr<ASLocalConnection>(connection));
}

void LocalConnectionManager::send(const Message& message) { m_messages.push_back(message); }

void LocalConnectionManager::update(Player* player) {
    // Only what was queued before the pass: a receiver that sends (to itself, say) is
    // heard at the next update, not again and again in this one.
    const int count = m_messages.size();
    for (int i = 0; i < count; ++i) {
        // A copy: a receiver that sends grows the queue and may move it.
        const Message message = m_messages[i];
        const StringI& method = asStringI(message.m_method);
        for (int c = 0; c < m_connections.size(); ++c) {
            smart_ptr<ASLocalConnection> connection = m_connections[c];
            const String& name = connection->getConnectionName();
            if (&name != &message.m_connection && std::strcmp(name.c_str(), message.m_connection.c_str()) != 0)
                continue;
            ASValue function;
            if (!connection->getMember(method, &function) || !function.isFunction()) continue;
            ASEnvironment env(player, 1000);
            const int argCount = message.m_args.size();
            for (int a = argCount - 1; a >= 0; --a) env.push(message.m_args[a]);
            call_method(function, &env, ASValue(connection.get_ptr()), argCount, env.getTopIndex(), "localConnection");
        }
    }
    array<Message> later;
    for (int i = count; i < m_messages.size(); ++i) later.push_back(m_messages[i]);
    m_messages = later;
}

void LocalConnectionManager::alive() {
    for (int i = 0; i < m_connections.size(); ++i) m_connections[i]->thisAlive();
}

}  // namespace swf
