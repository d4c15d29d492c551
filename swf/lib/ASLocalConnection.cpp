#include "swf/lib/ASLocalConnection.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/LocalConnectionManager.h"
#include "swf/runtime/Root.h"
#include "swf/core/TypeIds.h"

namespace swf {

ASLocalConnection::ASLocalConnection(Player* player) : ASObject(player) {}

ASLocalConnection::~ASLocalConnection() = default;

bool ASLocalConnection::is(int typeId) const { return typeId == AS_LOCALCONNECTION || ASObject::is(typeId); }

void ASLocalConnection::connect(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_LOCALCONNECTION) || call.nargs != 1) return;
    ASLocalConnection* connection = static_cast<ASLocalConnection*>(call.thisPtr);
    if (connection->m_connectionName.length() > 0) return;
    Root* root = connection->getRoot();
    if (!root) return;
    root->getLocalConnectionManager().addConnection(connection);
    connection->m_connectionName = call.arg(0).toString();
}

void ASLocalConnection::send(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_LOCALCONNECTION) || call.nargs < 2) return;
    Root* root = call.thisPtr->getRoot();
    if (!root) return;
    LocalConnectionManager::Message message;
    message.m_connection = call.arg(0).toString();
    message.m_method = call.arg(1).toString();
    for (int i = 2; i < call.nargs; ++i) message.m_args.push_back(call.arg(i));
    root->getLocalConnectionManager().send(message);
}

}  // namespace swf
