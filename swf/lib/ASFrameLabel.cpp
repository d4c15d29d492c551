#include "swf/lib/ASFrameLabel.h"

#include "swf/core/TypeIds.h"

namespace swf {

ASFrameLabel::ASFrameLabel(Player* player, int frame, const String& name)
    : ASObject(player), m_frame(frame), m_name(name) {}

ASFrameLabel::~ASFrameLabel() = default;

bool ASFrameLabel::is(int typeId) const { return typeId == AS_FRAME_LABEL || ASObject::is(typeId); }

}  // namespace swf
