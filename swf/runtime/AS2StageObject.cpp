/*
 * Seeds two ordinary members, then answers width and height from the root whenever there is one.
 */
#include "swf/runtime/AS2StageObject.h"

#include "swf/core/TypeIds.h"
#include "swf/runtime/Root.h"

namespace swf {

as_stage::as_stage(Player* player) : ASObject(player) {
    static const StringI s_width("width");
    static const StringI s_height("height");
    setMember(s_width, ASValue(1.0));
    setMember(s_height, ASValue(1.0));
}

bool as_stage::is(int typeId) const { return typeId == AS_STAGE || typeId == AS_OBJECT; }

bool as_stage::getStandardMember(as_standard_member member, ASValue* result) {
    if (member != M_WIDTH && member != M_HEIGHT) return false;
    Root* root = getRoot();
    // Without a root the result is left untouched and false is returned, as for members not
    // handled here.
    if (!root) return false;
    result->setDouble(member == M_WIDTH ? root->getMovieWidth() : root->getMovieHeight());
    return true;
}

}  // namespace swf
