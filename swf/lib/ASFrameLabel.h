#pragma once
// The ActionScript 3 FrameLabel object: a label of a timeline and its 0-based frame. Made
// only natively, for a definition's list of current labels. Scripts read frame (1-based)
// and name.

#include "swf/core/ASObject.h"
#include "swf/core/String.h"

namespace swf {

class ASFrameLabel : public ASObject {
public:
    ASFrameLabel(Player* player, int frame, const String& name);
    ~ASFrameLabel() override;

    bool is(int typeId) const override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    // "[FrameLabel frame:name]" with the 1-based frame, in one buffer that every label
    // shares (valid until the next label is converted).
    const char* toString() override;

    int getFrame() const { return m_frame; }
    const String& getName() const { return m_name; }

private:
    int m_frame;
    String m_name;
};

}  // namespace swf
