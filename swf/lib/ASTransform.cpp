/*
 * Exposes the matrix and colour transform of one character as script objects and applies
 * replacements to that character. The constructor accepts only a character, and init then fills
 * hidden members from its current state. Later assignments pass through setStandardMember, which
 * checks the type, stores the object and updates the target. The target can be null, so it is
 * tested before each use.
 */
#include "swf/lib/ASTransform.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/Character.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASColorTransform.h"
#include "swf/lib/ASMatrix.h"

namespace swf {

ASTransform::ASTransform(Player* player, Character* target) : ASObject(player), m_target(target) {}

ASTransform::~ASTransform() = default;

bool ASTransform::is(int typeId) const { return typeId == AS_TRANSFORM || ASObject::is(typeId); }

Character* ASTransform::getTarget() const { return m_target.get_ptr(); }

void ASTransform::store(const char* name, const ASValue& value) {
    // Copied because the flag must not be set on the caller's value; DONT_ENUM keeps the member
    // out of a script's enumeration.
    ASValue hidden(value);
    hidden.setFlags(ASValue::DONT_ENUM);
    setMemberByName(StringI(name), hidden);
}

ASValue ASTransform::stored(const char* name) {
    ASValue value;
    getMemberByName(StringI(name), &value);
    return value;
}

void ASTransform::init() {
    Character* target = getTarget();
    if (!target) return;
    // Keeps the character alive while objects are created from pointers to its transforms.
    smart_ptr<Character> hold(target);
    Player* player = getPlayer();
    store("colorTransform", ASValue(new ASColorTransform(player, &target->getCxForm())));
    store("concatenatedColorTransform", ASValue(new ASColorTransform(player, &target->getWorldCxForm())));
    store("matrix", ASValue(new ASMatrix(player, &target->getMatrix())));
    store("concatenatedMatrix", ASValue(new ASMatrix(player, &target->getWorldMatrix())));
    const Character::Custom* custom = target->getCustom();
    // The depth and rotation members exist only for a sprite with 3D values; on other targets
    // these names are not set here.
    if (!target->is(AS_SPRITE) || !custom || !custom->m_3d) return;
    store("_z", ASValue(double(custom->m_z)));
    store("_xrotation", ASValue(double(custom->m_xRotation)));
    store("_yrotation", ASValue(double(custom->m_yRotation)));
}

bool ASTransform::getStandardMember(as_standard_member member, ASValue* result) {
    switch (member) {
        case M_WORLDMATRIX:
            *result = stored("concatenatedMatrix");
            return true;
        case M_WORLDCOLORTRANSFORM: {
            *result = stored("concatenatedColorTransform");
            ASObject* object = result->toObject();
            // The stored object is updated in place at each read, so a script that kept it from an
            // earlier read sees the new values too. With no target it keeps the last ones.
            Character* target = getTarget();
            if (target && object && object->is(AS_COLOR_TRANSFORM))
                static_cast<ASColorTransform*>(object)->m_cxform = target->getWorldCxForm();
            return true;
        }
        default:
            return ASObject::getStandardMember(member, result);
    }
}

bool ASTransform::setStandardMember(as_standard_member member, const ASValue& value) {
    ASObject* object = value.toObject();
    switch (member) {
        case M_MATRIX:
            // An object of the wrong type, or no object, changes nothing, but true is still
            // returned, as the member has been dealt with. Without a target a fitting matrix is
            // stored and nothing else happens.
            if (object && object->is(AS_MATRIX)) {
                store("matrix", value);
                if (Character* target = getTarget()) target->setMatrix(static_cast<ASMatrix*>(object)->m_matrix);
            }
            return true;
        case M_COLORTRANSFORM:
            // Follows the same rules as the matrix: type check first, then the member, then the
            // character if there is one.
            if (object && object->is(AS_COLOR_TRANSFORM)) {
                store("colorTransform", value);
                if (Character* target = getTarget())
                    target->setCxForm(static_cast<ASColorTransform*>(object)->m_cxform);
            }
            return true;
        case M_WORLDMATRIX:
        case M_WORLDCOLORTRANSFORM:
            // Read-only.
            return true;
        default:
            return ASObject::setStandardMember(member, value);
    }
}

void ASTransform::ctor(const FunctionCall& call) {
    // A wrong number of arguments leaves the result untouched, whereas a single argument that is
    // not a character sets it to null.
    if (call.nargs != 1) return;
    ASObject* object = call.arg(0).toObject();
    if (!object || !object->is(AS_CHARACTER)) {
        call.result->setObject(nullptr);
        return;
    }
    ASTransform* made = new ASTransform(call.env ? call.env->getPlayer() : nullptr, static_cast<Character*>(object));
    // Set before init runs, so that the result already refers to the new object while init creates
    // others.
    call.result->setObject(made);
    made->init();
}

// Makes no object: a transform is built around a character, and this allocator receives none.
ASObject* ASTransform::newOp(Player*) { return nullptr; }

void ASTransform::init(const FunctionCall&) {}

}  // namespace swf
