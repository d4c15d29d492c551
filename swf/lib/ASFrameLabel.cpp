/*
 * Exposes a timeline label to scripts, turning the stored 0-based frame into the 1-based number in
 * both the frame member and the text form.
 */
#include "swf/lib/ASFrameLabel.h"

#include <cstdio>

#include "swf/core/ASValue.h"
#include "swf/core/TypeIds.h"

namespace swf {

ASFrameLabel::ASFrameLabel(Player* player, int frame, const String& name)
    : ASObject(player), m_frame(frame), m_name(name) {}

ASFrameLabel::~ASFrameLabel() = default;

bool ASFrameLabel::is(int typeId) const { return typeId == AS_FRAME_LABEL || ASObject::is(typeId); }

bool ASFrameLabel::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_FRAME:
            result->setDouble(m_frame + 1);
            return true;
        case M_NAME:
            result->setString(m_name);
            return true;
        default:
            return ASObject::getStandardMember(member, result);
    }
}

// Frame 0 named "start" gives "[FrameLabel 1:start]".
const char* ASFrameLabel::toString() {
    static String s_text;
    // Sixteen characters hold any 32-bit number, whose longest form takes eleven plus the
    // terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d", m_frame + 1);
    s_text = "[FrameLabel ";
    s_text += number;
    s_text += ":";
    s_text += m_name.c_str();
    s_text += "]";
    return s_text.c_str();
}

}  // namespace swf
