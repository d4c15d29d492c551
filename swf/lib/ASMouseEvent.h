#pragma once
// The mouse event of ActionScript 3 (class MouseEvent): an event that bubbles, with the
// touch position in the target's and the stage's coordinates, the button state and the
// number of the controller that produced it.

#include "swf/lib/ASEvent.h"

namespace swf {

class ASPackage;

class ASMouseEvent : public ASEvent {
public:
    explicit ASMouseEvent(Player* player);
    ~ASMouseEvent() override;

    bool is(int typeId) const override;
    // buttonDown, localX, localY, stageX, stageY (whole numbers) and controllerID, then
    // the members of every event.
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    // The class MouseEvent, an Event (found in the package being built): MOUSE_DOWN,
    // MOUSE_UP, MOUSE_OUT, MOUSE_OVER, MOUSE_MOVE and CLICK.
    static ASClass* createClass(ASPackage* package);
    static ASObject* newOp(Player* player);
    // Event's constructor, except that the event bubbles unless argument 1 says not.
    static void init(const FunctionCall& call);

    float m_localX = 0;
    float m_localY = 0;
    float m_stageX = 0;
    float m_stageY = 0;
    bool m_buttonDown = false;
    int m_controllerId = 0;
};

}  // namespace swf
