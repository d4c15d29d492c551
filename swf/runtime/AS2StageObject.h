#pragma once
// The ActionScript 2 Stage object of a player: a plain object whose width and height are
// always the current root's movie size, whatever ordinary members of those names hold.

#include "swf/core/ASObject.h"

namespace swf {

class as_stage : public ASObject {
public:
    // Starts with the ordinary members "width" and "height", both 1.
    explicit as_stage(Player* player);

    bool is(int typeId) const override;
    // width and height from the root (numbers); nothing else is taken.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
};

}  // namespace swf
