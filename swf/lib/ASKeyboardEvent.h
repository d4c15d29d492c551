#pragma once
// The keyboard event of ActionScript 3 (class KeyboardEvent): an event that bubbles, with
// the character and key codes and the three modifier flags. The player itself sends none.

#include "swf/lib/ASEvent.h"

namespace swf {

class ASPackage;

class ASKeyboardEvent : public ASEvent {
public:
    explicit ASKeyboardEvent(Player* player);
    ~ASKeyboardEvent() override;

    bool is(int typeId) const override;
    // charCode and keyCode as numbers, altKey, ctrlKey and shiftKey as the numbers 0 or 1,
    // then the members of every event.
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    // The class KeyboardEvent, an Event (found in the package being built): KEY_DOWN and
    // KEY_UP.
    static ASClass* createClass(ASPackage* package);
    static ASObject* newOp(Player* player);
    // Event's constructor, except that the event bubbles unless argument 1 says not.
    static void init(const FunctionCall& call);

    int m_charCode = 0;
    int m_keyCode = 0;
    bool m_altKey = false;
    bool m_ctrlKey = false;
    bool m_shiftKey = false;
};

}  // namespace swf
