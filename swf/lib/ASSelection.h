#pragma once
// The ActionScript 2 global Selection: the object through which scripts move the focus.

#include "swf/core/ASObject.h"

namespace swf {

class as_selection : public ASObject {
public:
    explicit as_selection(Player* player);
    ~as_selection() override;

    bool is(int typeId) const override;
};

// The Selection object of the player, with "setFocus" (not enumerable).
ASObject* selection_init(Player* player);

// setFocus(target): the target (a clip or a path from the current target) gets the clip
// event onSetFocus; true when it is a display object, false otherwise and without an
// argument.
void as_selection_setfocus(const FunctionCall& call);

}  // namespace swf
