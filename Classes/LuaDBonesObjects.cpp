// Bones and slots for scripts: DBObject (their common part), DBBone and DBSlot. They are
// not engine objects and Lua never frees them: a bone or slot is valid while its armature
// holds it. Taken out of its armature (removeChild, the armature's remove functions,
// setArmature(nil)) it ends unless something else holds it, and a script that kept it
// then holds a null object; a bone or slot moves to another parent with addChild or
// addDBChild.

#include "Classes/LuaDBonesSupport.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/DBObject.h"
#include "platform/dbones/Slot.h"

using dbones::Armature;
using dbones::Bone;
using dbones::DBObject;
using dbones::Object;
using dbones::Slot;

namespace luadbones {

namespace {

// DBObject

int DBObject_setVisible(lua_State* L) { return setBoolean(L, kDBObject, "setVisible", &DBObject::setVisible); }
int DBObject_getVisible(lua_State* L) { return getBoolean(L, kDBObject, "getVisible", &DBObject::getVisible); }
int DBObject_getArmature(lua_State* L) {
    return getObject(L, kDBObject, "getArmature", kArmature, &DBObject::getArmature);
}
// Moves the object to another armature's lists (nil: out of its armature, which ends it
// unless something else holds it).
int DBObject_setArmature(lua_State* L) {
    return withObject(L, kDBObject, "setArmature", kArmature, true, &DBObject::setArmature);
}

// DBBone

int DBBone_getChildArmature(lua_State* L) {
    return getObject(L, kBone, "getChildArmature", kArmature, &Bone::getChildArmature);
}
int DBBone_getDisplay(lua_State* L) { return getObject(L, kBone, "getDisplay", kObject, &Bone::getDisplay); }
// The display of the bone's slot (nil: none).
int DBBone_setDisplay(lua_State* L) { return withObject(L, kBone, "setDisplay", kObject, true, &Bone::setDisplay); }
int DBBone_setVisible(lua_State* L) { return setBoolean(L, kBone, "setVisible", &DBObject::setVisible); }

int DBBone_contains(lua_State* L) {
    ToluaArgs(L, "contains").self(kBone).object(2, kDBObject).end(3).check();
    lua_pushboolean(L, tolua_self<Bone>(L, "contains")->contains(argument<DBObject>(L, 2)));
    return 1;
}

// Takes a bone or slot, with what hangs on it, from wherever it was.
int DBBone_addChild(lua_State* L) { return withObject(L, kBone, "addChild", kDBObject, false, &Bone::addChild); }
// Takes the child off the bone and out of its armature (which ends it unless something
// else holds it).
int DBBone_removeChild(lua_State* L) {
    return withObject(L, kBone, "removeChild", kDBObject, false, &Bone::removeChild);
}
int DBBone_setArmatureDisplay(lua_State* L) {
    return withObject(L, kBone, "setArmatureDisplay", kArmature, false, &Bone::setArmatureDisplay);
}

// DBSlot

int DBSlot_getZOrder(lua_State* L) { return getNumber(L, kSlot, "getZOrder", &Slot::getZOrder); }
int DBSlot_setZOrder(lua_State* L) { return setFloat(L, kSlot, "setZOrder", &Slot::setZOrder); }
int DBSlot_getDisplay(lua_State* L) { return getObject(L, kSlot, "getDisplay", kObject, &Slot::getDisplay); }
// A display the slot is given only shows there: the slot never ends it.
int DBSlot_setDisplayValue(lua_State* L) {
    return withObject(L, kSlot, "setDisplayValue", kObject, true, &Slot::setDisplayValue);
}
int DBSlot_setDisplay(lua_State* L) { return withObject(L, kSlot, "setDisplay", kObject, true, &Slot::setDisplay); }
int DBSlot_getChildArmature(lua_State* L) {
    return getObject(L, kSlot, "getChildArmature", kArmature, &Slot::getChildArmature);
}
// The slot shows the armature and holds it (nil: shows nothing).
int DBSlot_setChildArmature(lua_State* L) {
    return withObject(L, kSlot, "setChildArmature", kArmature, true, &Slot::setChildArmature);
}

int DBSlot_changeDisplay(lua_State* L) {
    ToluaArgs(L, "changeDisplay").self(kSlot).number(2).end(3).check();
    Slot* self = tolua_self<Slot>(L, "changeDisplay");
    self->changeDisplay(tolua_toint(L, 2, 0));
    return 0;
}

int DBSlot_setVisible(lua_State* L) { return setBoolean(L, kSlot, "setVisible", &DBObject::setVisible); }
int DBSlot_setArmature(lua_State* L) {
    return withObject(L, kSlot, "setArmature", kArmature, true, &DBObject::setArmature);
}

}  // namespace

void bindDBObject(lua_State* L) {
    tolua_cclass(L, kDBObject, kDBObject, "", nullptr);
    tolua_beginmodule(L, kDBObject);
    tolua_function(L, "setVisible", DBObject_setVisible);
    tolua_function(L, "getVisible", DBObject_getVisible);
    tolua_function(L, "getArmature", DBObject_getArmature);
    tolua_function(L, "setArmature", DBObject_setArmature);
    tolua_endmodule(L);
}

void bindBone(lua_State* L) {
    tolua_cclass(L, kBone, kBone, kDBObject, nullptr);
    tolua_beginmodule(L, kBone);
    tolua_function(L, "getChildArmature", DBBone_getChildArmature);
    tolua_function(L, "getDisplay", DBBone_getDisplay);
    tolua_function(L, "setDisplay", DBBone_setDisplay);
    tolua_function(L, "setVisible", DBBone_setVisible);
    tolua_function(L, "contains", DBBone_contains);
    tolua_function(L, "addChild", DBBone_addChild);
    tolua_function(L, "removeChild", DBBone_removeChild);
    tolua_function(L, "setArmatureDisplay", DBBone_setArmatureDisplay);
    tolua_endmodule(L);
}

void bindSlot(lua_State* L) {
    tolua_cclass(L, kSlot, kSlot, kDBObject, nullptr);
    tolua_beginmodule(L, kSlot);
    tolua_function(L, "getZOrder", DBSlot_getZOrder);
    tolua_function(L, "setZOrder", DBSlot_setZOrder);
    tolua_function(L, "getDisplay", DBSlot_getDisplay);
    tolua_function(L, "setDisplayValue", DBSlot_setDisplayValue);
    tolua_function(L, "getChildArmature", DBSlot_getChildArmature);
    tolua_function(L, "setChildArmature", DBSlot_setChildArmature);
    tolua_function(L, "setDisplay", DBSlot_setDisplay);
    tolua_function(L, "changeDisplay", DBSlot_changeDisplay);
    tolua_function(L, "setVisible", DBSlot_setVisible);
    tolua_function(L, "setArmature", DBSlot_setArmature);
    tolua_endmodule(L);
}

}  // namespace luadbones
