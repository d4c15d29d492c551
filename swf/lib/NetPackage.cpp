// The package "flash.net": URLRequest, NetConnection, and NetStream, a bare EventDispatcher.

#include "swf/core/ASEventDispatcher.h"
#include "swf/lib/ASNetConnection.h"
#include "swf/lib/ASURLRequest.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

// URLRequest and NetConnection are made without a super class, each from its own allocator and
// constructor native.
ASPackage* netInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.net"));
    package->registerClass(new ASClass(player, String("URLRequest"), &ASURLRequest::newOp,
                                       nativeFunctionValue(player, &ASURLRequest::init)));
    package->registerClass(new ASClass(player, String("NetConnection"), &ASNetConnection::newOp,
                                       nativeFunctionValue(player, &ASNetConnection::init)));
    // The super class is found by package and name, so flash.events has to be registered before
    // this builder runs. Without a player there is no engine to ask, and NetStream is registered
    // with a null super class. Its allocator and constructor are those of EventDispatcher.
    ASClass* dispatcher =
        player ? player->getAS3Engine().findClass(String("flash.events"), String("EventDispatcher"), true) : nullptr;
    package->registerClass(new ASClass(player, dispatcher, String("NetStream"), &ASEventDispatcher::newOp,
                                       nativeFunctionValue(player, &ASEventDispatcher::init), nullptr));
    return package;
}

}  // namespace swf
