#pragma once
// The ActionScript 3 rectangle value (flash.geom.Rectangle): its edges as floats, read
// and written as x, y, width, height, left, right, top and bottom (moving x or y moves
// one edge only, so the size changes), and the methods contains and intersects.

#include "swf/core/ASObject.h"

namespace swf {

class ASRectangle : public ASObject {
public:
    explicit ASRectangle(Player* player);
    ~ASRectangle() override;

    bool is(int typeId) const override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;

    float m_left = 0;
    float m_right = 0;
    float m_top = 0;
    float m_bottom = 0;

    // The class Rectangle: no super class, contains and intersects.
    static ASClass* createClass(Player* player);
    static ASObject* newOp(Player* player);
    // new Rectangle(x = 0, y = 0, width = 0, height = 0).
    static void init(const FunctionCall& call);
    // contains(x, y): edges included; false unless given exactly two arguments.
    static void contains(const FunctionCall& call);
    // intersects(rectangle): true also for rectangles that only share an edge; false for
    // anything but one Rectangle.
    static void intersects(const FunctionCall& call);
};

}  // namespace swf
