/*
 * Provides the native object and the script class of mouse events. The position, button and
 * controller fields start at zero or false, and scripts read them through getStandardMember, which
 * leaves other members to ASEvent. createClass derives the class from the package's Event, so
 * Event has to be there first.
 */
#include "swf/lib/ASMouseEvent.h"

#include <cmath>

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ClassConstants.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

// Truncated toward zero, as scripts see positions.
double whole(float value) { return std::trunc(static_cast<double>(value)); }

}  // namespace

// Set here so that an event made natively, without the script constructor, bubbles too.
ASMouseEvent::ASMouseEvent(Player* player) : ASEvent(player, "") { setPropagate(true); }

ASMouseEvent::~ASMouseEvent() = default;

bool ASMouseEvent::is(int typeId) const { return typeId == AS_MOUSE_EVENT || ASEvent::is(typeId); }

bool ASMouseEvent::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_BUTTON_DOWN:
            result->setBool(m_buttonDown);
            return true;
        case M_LOCAL_X:
            // Only the value given to the script loses its fraction, the field keeps it: 12.7
            // reads as 12 and -3.7 as -3, where floor would give -4.
            result->setDouble(whole(m_localX));
            return true;
        case M_LOCAL_Y:
            result->setDouble(whole(m_localY));
            return true;
        case M_STAGE_X:
            result->setDouble(whole(m_stageX));
            return true;
        case M_STAGE_Y:
            result->setDouble(whole(m_stageY));
            return true;
        case M_CONTROLLER_ID:
            result->setDouble(m_controllerId);
            return true;
        default:
            return ASEvent::getStandardMember(member, result);
    }
}

ASObject* ASMouseEvent::newOp(Player* player) { return new ASMouseEvent(player); }

// The type id lets the shared construct tell a mouse event from a plain one, whose bubbling
// default differs.
void ASMouseEvent::init(const FunctionCall& call) { construct(call, AS_MOUSE_EVENT); }

ASClass* ASMouseEvent::createClass(ASPackage* package) {
    Player* player = package->getPlayer();
    ASClass* cls = new ASClass(player, package->findClass(String("Event"), true), String("MouseEvent"), &newOp,
                               nativeFunctionValue(player, &init), nullptr);
    textConstant(cls, "MOUSE_DOWN", "mouseDown");
    textConstant(cls, "MOUSE_UP", "mouseUp");
    textConstant(cls, "MOUSE_OUT", "mouseOut");
    textConstant(cls, "MOUSE_OVER", "mouseOver");
    textConstant(cls, "MOUSE_MOVE", "mouseMove");
    textConstant(cls, "CLICK", "click");
    return cls;
}

}  // namespace swf
