/*
 * Gives scripts the keyboard event: the class object with its two type names, the factory and
 * constructor behind it, and the member reads. Creating one from a script takes two steps, newOp
 * for a bare event with zero codes and init for the script's arguments.
 */
#include "swf/lib/ASKeyboardEvent.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ClassConstants.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

// The type starts out empty, and bubbling is switched on here so that an event made directly from
// C++ bubbles as well.
ASKeyboardEvent::ASKeyboardEvent(Player* player) : ASEvent(player, "") { setPropagate(true); }

ASKeyboardEvent::~ASKeyboardEvent() = default;

bool ASKeyboardEvent::is(int typeId) const { return typeId == AS_KEYBOARD_EVENT || ASEvent::is(typeId); }

bool ASKeyboardEvent::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_CHAR_CODE:
            result->setDouble(m_charCode);
            return true;
        case M_KEY_CODE:
            result->setDouble(m_keyCode);
            return true;
        // Numbers, not booleans: scripts written for this player compare them with 1.
        case M_ALT_KEY:
            result->setDouble(m_altKey ? 1 : 0);
            return true;
        case M_CTRL_KEY:
            result->setDouble(m_ctrlKey ? 1 : 0);
            return true;
        case M_SHIFT_KEY:
            result->setDouble(m_shiftKey ? 1 : 0);
            return true;
        default:
            // Names that are not specific to the keyboard go on to the base event, whose answer
            // also tells whether the member exists.
            return ASEvent::getStandardMember(member, result);
    }
}

ASObject* ASKeyboardEvent::newOp(Player* player) { return new ASKeyboardEvent(player); }

void ASKeyboardEvent::init(const FunctionCall& call) { construct(call, AS_KEYBOARD_EVENT); }

ASClass* ASKeyboardEvent::createClass(ASPackage* package) {
    Player* player = package->getPlayer();
    // Event has to be in the package before this runs, since it is looked up there as the base
    // class.
    ASClass* cls = new ASClass(player, package->findClass(String("Event"), true), String("KeyboardEvent"), &newOp,
                               nativeFunctionValue(player, &init), nullptr);
    textConstant(cls, "KEY_DOWN", "keyDown");
    textConstant(cls, "KEY_UP", "keyUp");
    return cls;
}

}  // namespace swf
