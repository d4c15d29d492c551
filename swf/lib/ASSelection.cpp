/*
 * Provides the object behind Selection and its one native method. selection_init makes the object
 * and binds as_selection_setfocus to it; that function resolves its argument to a display object
 * and sends it the focus event. No record is kept here of which object has the focus.
 */
#include "swf/lib/ASSelection.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/EventId.h"

namespace swf {

as_selection::as_selection(Player* player) : ASObject(player) {}

as_selection::~as_selection() = default;

bool as_selection::is(int typeId) const { return typeId == AS_SELECTION || ASObject::is(typeId); }

ASObject* selection_init(Player* player) {
    as_selection* selection = new as_selection(player);
    selection->builtinMember(StringI("setFocus"), nativeFunctionValue(player, &as_selection_setfocus));
    return selection;
}

void as_selection_setfocus(const FunctionCall& call) {
    bool focused = false;
    // The environment is needed because findTarget resolves the argument relative to it.
    if (call.thisPtr && call.thisPtr->is(AS_SELECTION) && call.nargs >= 1 && call.env) {
        // Holding a reference keeps the target alive while its event handler runs, even if the
        // handler removes the clip.
        smart_ptr<ASObject> target(call.env->findTarget(call.arg(0)));
        if (target && target->is(AS_CHARACTER)) {
            target->onEvent(EventId(EventId::SET_FOCUS));
            focused = true;
        }
    }
    call.result->setBool(focused);
}

}  // namespace swf
