#include "swf/lib/ASNetConnection.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

ASNetConnection::ASNetConnection(Player* player) : ASObject(player) {
    setMember(StringI("connect"), nativeFunctionValue(player, &connect));
}

ASNetConnection::~ASNetConnection() = default;

bool ASNetConnection::is(int typeId) const { return typeId == AS_NETCONNECTION || ASObject::is(typeId); }

ASObject* ASNetConnection::newOp(Player* player) { return new ASNetConnection(player); }

void ASNetConnection::init(const FunctionCall&) {}

void ASNetConnection::ctor(const FunctionCall& call) {
    ASNetConnection* connection = new ASNetConnection(call.env ? call.env->getPlayer() : nullptr);
    const ASValue self(connection);
    ASValue ignored;
    init(FunctionCall(&ignored, connection, &self, call.env, call.nargs, call.firstArg, call.name));
    call.result->setObject(connection);
}

void ASNetConnection::connect(const FunctionCall& call) { call.result->setBool(call.nargs == 1 && call.arg(0).isNull()); }

}  // namespace swf
