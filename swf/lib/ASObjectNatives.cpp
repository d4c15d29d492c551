// The natives of the class Object: the constructor and initialiser that the object model
// compares against, the allocator of the ActionScript 3 class, addProperty, registerClass
// and hasOwnProperty.

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASProperty.h"
#include "swf/core/Character.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/core/FunctionCall.h"
#include "swf/runtime/StaticString.h"

namespace swf {

void ASObject::ctor(const FunctionCall& call) {
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    // The object is made even without an environment; its player is then null.
    call.result->setObject(new ASObject(player));
}

void ASObject::init(const FunctionCall&) {}

ASObject* ASObject::newOp(Player* player) { return new ASObject(player); }

void ASObject::addProperty(const FunctionCall& call) {
    if (call.nargs != 3 || !call.thisPtr) {
        call.result->setBool(false);
        return;
    }
    const StringI& name = asStringI(call.arg(0).toString());
    // Argument 1 is the getter and argument 2 the setter. Both are stored as given, without a
    // check that they are functions.
    ASValue property(new ASProperty(call.arg(1), call.arg(2)));
    call.thisPtr->builtinMember(name, property);
    call.result->setBool(true);
}

void ASObject::registerClass(const FunctionCall& call) {
    // The answer starts as false so that each early return below reports failure; it turns true
    // only once the constructor is registered.
    call.result->setBool(false);
    if (call.nargs != 2 || !call.env) return;
    const String& name = call.arg(0).toString();
    Character* target = call.env->get_target();
    // The name is looked up through the current target, so the result depends on which clip is
    // current. Having no target is handled, and logged, like an unknown name.
    CharacterDef* def = target ? target->findExportedResource(name) : nullptr;
    if (!def) {
        logError("can't find exported resource '%s'\n", name.c_str());
        return;
    }
    ASObject* constructor = call.arg(1).toObject();
    // Anything but a function is refused without a log line, and the definition keeps the
    // constructor it had.
    if (!constructor || !constructor->is(AS_FUNCTION)) return;
    // The constructor is stored on the exported definition, not on the object that registerClass
    // was called on.
    def->setRegisteredClassConstructor(call.arg(1));
    call.result->setBool(true);
}

void ASObject::hasOwnProperty(const FunctionCall& call) {
    if (call.nargs != 1 || !call.thisPtr) {
        call.result->setBool(false);
        return;
    }
    const String& name = call.arg(0).toString();
    ASObject* object = call.thisPtr;
    // Members stored on the object itself are tried first.
    bool found = object->findOwnMember(asStringI(name)) != nullptr;
    if (!found) {
        ASValue member;
        // The second attempt asks for the member by index, which finds members that are not in the
        // object's own table. Only the success counts; the value put in member is dropped.
        found = object->getMemberAt(object->getMemberIndex(name), name, &member);
    }
    call.result->setBool(found);
}

}  // namespace swf
