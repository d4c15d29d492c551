#pragma once
// The point value of both script machines (class Point): x and y as floats, the read-only
// length, and the methods add, subtract and normalize as members of each instance. A
// point is a copy: it never refers back to a display object.

#include "swf/core/ASObject.h"

namespace swf {

class ASPoint : public ASObject {
public:
    ASPoint(Player* player, float x, float y);
    ~ASPoint() override;

    bool is(int typeId) const override;
    // x (_x), y (_y) and length.
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    // x (_x) and y (_y); length is not taken.
    bool setStandardMember(as_standard_member member, const ASValue& value) override;

    float m_x = 0;
    float m_y = 0;

    // ActionScript 2 new flash.geom.Point(x, y): a point made by init.
    static void ctor(const FunctionCall& call);
    // ActionScript 3: the allocator (a point at 0, 0) and the constructor.
    static ASObject* newOp(Player* player);
    // Exactly two arguments set x and y; any other count sets nothing.
    static void init(const FunctionCall& call);
    // p.add(q) and p.subtract(q): a new point, for a Point argument only.
    static void add(const FunctionCall& call);
    static void subtract(const FunctionCall& call);
    // p.normalize(n): scales the point to the length n; 0 changes nothing.
    static void normalize(const FunctionCall& call);
};

}  // namespace swf
