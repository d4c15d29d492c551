/*
 * Lets scripts register a named receiver and send calls to such names. connect adds the object to
 * its own root's manager, while send builds one message and queues it on the roots it can reach,
 * without checking that a receiver exists.
 */
#include "swf/lib/ASLocalConnection.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/LocalConnectionManager.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/lib/SharedMethods.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

// A player without a root is skipped, and the message is not kept for a root it gets later.
void queueOn(Player* player, const LocalConnectionManager::Message& message) {
    Root* root = player ? player->getRoot() : nullptr;
    if (root) root->getLocalConnectionManager().send(message);
}

}  // namespace

ASLocalConnection::ASLocalConnection(Player* player) : ASObject(player) {
    setMember(StringI("connect"), sharedMethod(&connect));
    setMember(StringI("send"), sharedMethod(&send));
}

ASLocalConnection::~ASLocalConnection() = default;

bool ASLocalConnection::is(int typeId) const { return typeId == AS_LOCALCONNECTION || ASObject::is(typeId); }

void ASLocalConnection::ctor(const FunctionCall& call) {
    call.result->setObject(new ASLocalConnection(call.env ? call.env->getPlayer() : nullptr));
}

void ASLocalConnection::connect(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_LOCALCONNECTION) || call.nargs != 1) return;
    ASLocalConnection* connection = static_cast<ASLocalConnection*>(call.thisPtr);
    // An empty name doubles as "not connected", so a named connection cannot be renamed.
    if (connection->m_connectionName.length() > 0) return;
    Root* root = connection->getRoot();
    // The name is still empty here, so a script may try again once there is a root.
    if (!root) return;
    const String name = call.arg(0).toString();
    // Connected with a name that is no string, it is registered already (with the empty
    // name): a later connect only names it.
    root->getLocalConnectionManager().addConnection(connection);
    connection->m_connectionName = name;
}

void ASLocalConnection::send(const FunctionCall& call) {
    if (call.nargs < 2) return;
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    if (!player) return;
    LocalConnectionManager::Message message;
    message.m_connection = call.arg(0).toString();
    message.m_method = call.arg(1).toString();
    for (int i = 2; i < call.nargs; ++i) {
        const ASValue& argument = call.arg(i);
        // The undefined value keeps the later arguments in position: 1, an object and 3 arrive as
        // 1, undefined and 3.
        message.m_args.push_back(argument.isObject() ? ASValue() : argument);
    }
    PlayerContext* context = player->getContext();
    // Without a context only the sender's own player can be reached.
    if (!context) {
        queueOn(player, message);
        return;
    }
    const array<Player*>& players = context->getPlayers();
    for (int i = 0; i < players.size(); ++i) queueOn(players[i], message);
}

}  // namespace swf
