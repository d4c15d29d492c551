/*
 * Adds number and text constants to a script object as builtin members, doing nothing for a null
 * owner.
 */
#include "swf/lib/ClassConstants.h"

#include "swf/core/ASObject.h"
#include "swf/runtime/Player.h"

namespace swf {

void numberConstant(ASObject* owner, const char* name, double value) {
    if (owner) owner->builtinMember(StringI(name), ASValue(value));
}

// The player's string cache is used so that equal texts can share one string.
void textConstant(ASObject* owner, const char* name, const char* text) {
    if (!owner) return;
    ASValue value;
    if (Player* player = owner->getPlayer())
        value.setString(*player->getStringCache().get(String(text)));
    else
        value.setString(text);
    owner->builtinMember(StringI(name), value);
}

}  // namespace swf
