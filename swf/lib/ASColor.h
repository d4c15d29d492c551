#pragma once
// The ActionScript 2 class Color: a handle on one display object, held weakly, whose
// methods getRGB, setRGB, getTransform and setTransform (members of each instance) read
// and write the object's colour transform in the units of the old colour API: offsets as
// a 0xRRGGBB colour, multipliers as percentages. Once the object is gone they do nothing.

#include "swf/core/ASObject.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class Character;

class ASColor : public ASObject {
public:
    ASColor(Player* player, Character* target);
    ~ASColor() override;

    bool is(int typeId) const override;

    // new Color(displayObject); undefined for any other arguments.
    static void ctor(const FunctionCall& call);
    // The offsets as (r << 16) + (g << 8) + b, each channel its low 8 bits.
    static void getRGB(const FunctionCall& call);
    // setRGB(0xRRGGBB): no colour multipliers, the offsets of the colour, alpha untouched
    // by the transform (multiplier 1, offset 0).
    static void setRGB(const FunctionCall& call);
    // A new object with ra, rb, ga, gb, ba, bb, aa, ab: multipliers in percent, offsets.
    static void getTransform(const FunctionCall& call);
    // From the identity, the keys the object has set the multipliers (percent) and
    // offsets; the result replaces the object's colour transform.
    static void setTransform(const FunctionCall& call);

private:
    // The target of the call's Color; null (the reference cleared) once it is gone.
    static Character* targetOf(const FunctionCall& call);

    weak_ptr<Character> m_target;
};

}  // namespace swf
