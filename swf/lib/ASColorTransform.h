#pragma once
// The colour transform value of both script machines (class ColorTransform): a copy of a
// player colour transform with eight channel members (four multipliers, four offsets in
// 0..255 units), names without regard to case, and the write-only colour rgb / color.

#include "swf/core/ASObject.h"
#include "swf/core/CxForm.h"

namespace swf {

class ASColorTransform : public ASObject {
public:
    // The identity without a transform.
    ASColorTransform(Player* player, const CxForm* cxform);
    ~ASColorTransform() override;

    bool is(int typeId) const override;
    // The eight channels as numbers; rgb and color read undefined.
    bool getMemberByName(const StringI& name, ASValue* result) override;
    // The eight channels (non-finite values as 0); rgb and color set the offsets from the
    // colour with no multipliers and an opaque alpha offset.
    bool setMemberByName(const StringI& name, const ASValue& value) override;

    CxForm m_cxform;

    // ActionScript 2 new flash.geom.ColorTransform(...): an identity made by init.
    static void ctor(const FunctionCall& call);
    // ActionScript 3: the allocator (the identity) and the constructor.
    static ASObject* newOp(Player* player);
    // One to eight arguments set, in order, the red, green, blue and alpha multipliers,
    // then the four offsets; no argument or more than eight set nothing.
    static void init(const FunctionCall& call);
};

}  // namespace swf
