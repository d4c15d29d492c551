/*
 * Turns a script object into a broadcaster by giving it a listener list and three natives. The
 * natives keep nothing themselves: each call looks the list up again through the receiver's
 * "_listeners" member. On an object where that member is absent or holds something else, they do
 * nothing.
 */
#include "swf/lib/ASBroadcaster.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASListener.h"
#include "swf/lib/SharedMethods.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

const StringI& listenersName() {
    static const StringI s_name("_listeners");
    return s_name;
}

// The list that this object's "_listeners" holds now, or null.
ASListener* listenersOf(const FunctionCall& call) {
    if (!call.thisPtr) return nullptr;
    ASValue member;
    if (!call.thisPtr->getMember(listenersName(), &member)) return nullptr;
    ASObject* list = member.toObject();
    return list && list->is(AS_LISTENER) ? static_cast<ASListener*>(list) : nullptr;
}

}  // namespace

void ASBroadcaster::initialize(const FunctionCall& call) {
    if (call.nargs != 1) return;
    ASObject* object = call.arg(0).toObject();
    if (!object) return;
    // Keeps the object alive across the four member writes below.
    smart_ptr<ASObject> hold(object);
    // Initializing an object again puts a new, empty list in place of the old one, so listeners
    // added before are no longer reached.
    object->setMember(listenersName(), ASValue(new ASListener(call.env ? call.env->getPlayer() : nullptr)));
    object->setMember(StringI("addListener"), sharedMethod(&addListener));
    object->setMember(StringI("removeListener"), sharedMethod(&removeListener));
    object->setMember(StringI("broadcastMessage"), sharedMethod(&sendMessage));
}

void ASBroadcaster::addListener(const FunctionCall& call) {
    ASListener* list = listenersOf(call);
    if (!list || call.nargs < 1) return;
    if (ASObject* listener = call.arg(0).toObject()) list->getListeners().add(listener);
}

void ASBroadcaster::removeListener(const FunctionCall& call) {
    ASListener* list = listenersOf(call);
    if (!list) return;
    // A call without arguments passes null on to the list.
    list->getListeners().remove(call.nargs >= 1 ? call.arg(0).toObject() : nullptr);
}

void ASBroadcaster::sendMessage(const FunctionCall& call) {
    if (ASListener* list = listenersOf(call)) list->broadcast(call);
}

// Only initialize is placed on this object; the other natives reach an object when initialize is
// called with it.
ASObject* broadcasterInit(Player* player) {
    ASObject* broadcaster = new ASObject(player);
    broadcaster->builtinMember(StringI("initialize"), nativeFunctionValue(player, &ASBroadcaster::initialize));
    return broadcaster;
}

}  // namespace swf
