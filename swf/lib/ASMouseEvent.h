#pragma once
// The mouse event of ActionScript 3 (class MouseEvent): an event that bubbles, with the
// touch position in the target's and the stage's coordinates, the button state and the
// number of the controller that produced it.

#include "swf/lib/ASEvent.h"

namespace swf {

class ASMouseEvent : public ASEvent {
public:
    explicit ASMouseEvent(Player* player);
    ~ASMouseEvent() override;

    bool is(int typeId) const override;
    // buttonDown, localX, localY, stageX, stageY (whole numbers) and controllerID, then
    // the members of every event.
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    float m_localX = 0;
    float m_localY = 0;
    float m_stageX = 0;
    float m_stageY = 0;
    bool m_buttonDown = false;
    int m_controllerId = 0;
};

}  // namespace swf
