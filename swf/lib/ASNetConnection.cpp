/*
 * Script-side connection object with no state of its own: the C++ constructor installs connect on
 * each instance, so it is there whether the object came from ctor or from newOp. connect only
 * judges its arguments and never looks at the object it was called on.
 */
#include "swf/lib/ASNetConnection.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/SharedMethods.h"

namespace swf {

ASNetConnection::ASNetConnection(Player* player) : ASObject(player) {
    setMember(StringI("connect"), sharedMethod(&connect));
}

ASNetConnection::~ASNetConnection() = default;

bool ASNetConnection::is(int typeId) const { return typeId == AS_NETCONNECTION || ASObject::is(typeId); }

ASObject* ASNetConnection::newOp(Player* player) { return new ASNetConnection(player); }

void ASNetConnection::init(const FunctionCall&) {}

void ASNetConnection::ctor(const FunctionCall& call) {
    // Without an environment the connection is still made, with a null player.
    constructAsResult(call, new ASNetConnection(call.env ? call.env->getPlayer() : nullptr), &init);
}

void ASNetConnection::connect(const FunctionCall& call) { call.result->setBool(call.nargs == 1 && call.arg(0).isNull()); }

}  // namespace swf
