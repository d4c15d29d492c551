#pragma once
// The "transform" of a display object (class Transform of both script machines). Its
// members colorTransform, concatenatedColorTransform, matrix, concatenatedMatrix and, for
// a movie clip in 3D mode, _z, _xrotation and _yrotation are copies made by init();
// writing a Matrix to matrix or a ColorTransform to colorTransform writes it through to
// the object. The concatenated members are read-only; concatenatedColorTransform is
// brought up to date whenever it is read.

#include "swf/core/ASObject.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class Character;

class ASTransform : public ASObject {
public:
    ASTransform(Player* player, Character* target);
    ~ASTransform() override;

    bool is(int typeId) const override;
    bool getStandardMember(as_standard_member member, ASValue* result) override;
    bool setStandardMember(as_standard_member member, const ASValue& value) override;

    // Fresh copies of the object's transforms in the members; nothing once it is gone.
    void init();
    // Null once the object is gone (the reference is then cleared).
    Character* getTarget() const;

    // ActionScript 2 new flash.geom.Transform(displayObject); null for another argument.
    static void ctor(const FunctionCall& call);
    // ActionScript 3 makes no Transform by script: the allocator makes nothing and the
    // constructor does nothing.
    static ASObject* newOp(Player* player);
    static void init(const FunctionCall& call);

private:
    // A member that enumeration skips, stored by name (not through the members above).
    void store(const char* name, const ASValue& value);
    ASValue stored(const char* name);

    weak_ptr<Character> m_target;
};

}  // namespace swf
