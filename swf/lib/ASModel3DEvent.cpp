/*
 * Defines the script class Model3DEvent and its native object: createClass looks up Event as the
 * base, which therefore has to be registered first, and ties newOp and an empty constructor to the
 * new class.
 */
#include "swf/lib/ASModel3DEvent.h"

#include "swf/core/TypeIds.h"
#include "swf/lib/ClassConstants.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

ASModel3DEvent::ASModel3DEvent(Player* player) : ASEvent(player, "") {}

ASModel3DEvent::~ASModel3DEvent() = default;

bool ASModel3DEvent::is(int typeId) const { return typeId == AS_EXTENSION_MODEL3D_EVENT || ASEvent::is(typeId); }

ASObject* ASModel3DEvent::newOp(Player* player) { return new ASModel3DEvent(player); }

ASClass* ASModel3DEvent::createClass(Player* player) {
    ASClass* event = player ? player->getAS3Engine().findClass(String("flash.events"), String("Event"), true) : nullptr;
    ASClass* cls = new ASClass(player, event, String("Model3DEvent"), &newOp, nativeFunctionValue(player, &init), nullptr);
    textConstant(cls, "TIMELINE_END", "timeline_end");
    return cls;
}

// The arguments of a script's new are not read, so the type stays as newOp set it.
void ASModel3DEvent::init(const FunctionCall&) {}

}  // namespace swf
