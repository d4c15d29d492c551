#include "swf/lib/ASDisplayObject.h"

#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/NativeMethodTable.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"

namespace swf {

namespace {

Character* thisDisplayObject(const FunctionCall& call) {
    ASObject* self = call.thisPtr;
    return self && self->is(AS_CHARACTER) ? static_cast<Character*>(self) : nullptr;
}

Character* displayObjectArg(const FunctionCall& call, int i) { return ASDisplayObject::fromValue(call.arg(i)); }

// The two bounds, each taken to the stage, overlap or touch.
void hitTestObject(const FunctionCall& call) {
    Character* self = thisDisplayObject(call);
    if (!self) return;
    Character* other = call.nargs < 1 ? nullptr : displayObjectArg(call, 0);
    call.result->setBool(other && self->hitTestObject(other));
}

// hitTestPoint(x, y, shapeFlag = false), stage coordinates.
void hitTestPoint(const FunctionCall& call) {
    Character* self = thisDisplayObject(call);
    if (!self) return;
    const float x = static_cast<float>(call.arg(0).toNumber());
    const float y = static_cast<float>(call.arg(1).toNumber());
    const bool shapeFlag = call.nargs > 2 && call.arg(2).toBool();
    call.result->setBool(self->hitTest(x, y, shapeFlag));
}

}  // namespace

Character* ASDisplayObject::fromValue(const ASValue& value) {
    ASObject* object = value.toObject();
    return object && object->is(AS_CHARACTER) ? static_cast<Character*>(object) : nullptr;
}

ASClass* ASDisplayObject::createClass(Player* player) {
    ASClass* dispatcher =
        player ? player->getAS3Engine().findClass(String("flash.events"), String("EventDispatcher"), true) : nullptr;
    ASClass* cls = new ASClass(player, dispatcher, String("DisplayObject"), nullptr, ASValue(), nullptr);
    static const NativeMethod natives[] = {
        {"hitTestObject", &hitTestObject},
        {"hitTestPoint", &hitTestPoint},
    };
    addNativeMethods(cls, natives);
    return cls;
}

}  // namespace swf
