// DBArmature: an armature is a colour-and-opacity scene node (the engine's NodeRGBA) that
// holds bones and slots, plays animations and calls script functions on its events.
// Armatures are engine objects: a destroyed one is a null object for scripts.
//
// Two Lua names differ from the armature's own: addDBChild (its addChild, kept apart
// from the node's addChild) reports a null self as 'addChild'.

#include "Classes/LuaDBonesSupport.h"
#include "Classes/tolua_fix.h"
#include "platform/dbones/Armature.h"
#include "platform/dbones/Bone.h"
#include "platform/dbones/Slot.h"

using dbones::Armature;
using dbones::Bone;
using dbones::DBObject;
using dbones::Object;
using dbones::Slot;

namespace luadbones {

namespace {

int DBArmature_getDisplay(lua_State* L) { return getObject(L, kArmature, "getDisplay", kObject, &Armature::getDisplay); }
int DBArmature_getAnimation(lua_State* L) {
    return getObject(L, kArmature, "getAnimation", kAnimation, &Armature::getAnimation);
}

int DBArmature_invalidUpdate(lua_State* L) { return call(L, kArmature, "invalidUpdate", &Armature::invalidUpdate); }

int DBArmature_getSlot(lua_State* L) {
    ToluaArgs(L, "getSlot").self(kArmature).string(2).end(3).check();
    tolua_pushusertype(L, tolua_self<Armature>(L, "getSlot")->getSlot(nameKey(L, 2)), kSlot);
    return 1;
}

int DBArmature_getBone(lua_State* L) {
    ToluaArgs(L, "getBone").self(kArmature).string(2).end(3).check();
    tolua_pushusertype(L, tolua_self<Armature>(L, "getBone")->getBone(nameKey(L, 2)), kBone);
    return 1;
}

int DBArmature_getSlotByDisplay(lua_State* L) {
    ToluaArgs(L, "getSlotByDisplay").self(kArmature).object(2, kObject).end(3).check();
    Armature* self = tolua_self<Armature>(L, "getSlotByDisplay");
    tolua_pushusertype(L, self->getSlotByDisplay(argument<Object>(L, 2)), kSlot);
    return 1;
}

int DBArmature_getBoneByDisplay(lua_State* L) {
    ToluaArgs(L, "getBoneByDisplay").self(kArmature).object(2, kObject).end(3).check();
    Armature* self = tolua_self<Armature>(L, "getBoneByDisplay");
    tolua_pushusertype(L, self->getBoneByDisplay(argument<Object>(L, 2)), kBone);
    return 1;
}

// Removing a bone or slot ends it (a bone with what hangs on it) unless something else
// holds it.
int DBArmature_removeSlot(lua_State* L) {
    return withObject(L, kArmature, "removeSlot", kSlot, false, &Armature::removeSlot);
}
int DBArmature_removeBone(lua_State* L) {
    return withObject(L, kArmature, "removeBone", kBone, false, &Armature::removeBone);
}
int DBArmature_removeSlotByName(lua_State* L) {
    return withName(L, kArmature, "removeSlotByName", &Armature::removeSlotByName);
}
int DBArmature_removeBoneByName(lua_State* L) {
    return withName(L, kArmature, "removeBoneByName", &Armature::removeBoneByName);
}

// armature:addDBChild(object [, parent name]): a bone or slot under the named bone (the
// root for none).
int DBArmature_addDBChild(lua_State* L) {
    ToluaArgs(L, "addDBChild").self(kArmature).object(2, kDBObject).string(3, true).end(4).check();
    tolua_self<Armature>(L, "addChild")->addChild(argument<DBObject>(L, 2), nameKey(L, 3));
    return 0;
}

int DBArmature_addBone(lua_State* L) {
    ToluaArgs(L, "addBone").self(kArmature).object(2, kBone).string(3, true).end(4).check();
    tolua_self<Armature>(L, "addBone")->addBone(argument<Bone>(L, 2), nameKey(L, 3));
    return 0;
}

int DBArmature_updateSlotsZOrder(lua_State* L) {
    return call(L, kArmature, "updateSlotsZOrder", &Armature::updateSlotsZOrder);
}

int DBArmature_addDBObject(lua_State* L) {
    return withObject(L, kArmature, "addDBObject", kDBObject, false, &Armature::addDBObject);
}
int DBArmature_removeDBObject(lua_State* L) {
    return withObject(L, kArmature, "removeDBObject", kDBObject, false, &Armature::removeDBObject);
}

// armature:addEventListener(type, f) -> id: f becomes a handler reference, called with
// the event type; the id is what removeEventListener takes. The same function added
// twice gets two ids and is called twice.
int DBArmature_addEventListener(lua_State* L) {
    ToluaArgs(L, "addEventListener").self(kArmature).number(2).function(3).end(4).check();
    Armature* self = tolua_self<Armature>(L, "addEventListener");
    short type = toEventType(L, 2);
    int handler = toluafix_ref_function(L, 3, 0);
    lua_pushnumber(L, self->addEventListener(type, handler));
    return 1;
}

// Releases the id's reference (once per time it was added for that type).
int DBArmature_removeEventListener(lua_State* L) {
    ToluaArgs(L, "removeEventListener").self(kArmature).number(2).number(3).end(4).check();
    Armature* self = tolua_self<Armature>(L, "removeEventListener");
    self->removeEventListener(toEventType(L, 2), tolua_toint(L, 3, 0));
    return 0;
}

int DBArmature_hasEventListener(lua_State* L) {
    ToluaArgs(L, "hasEventListener").self(kArmature).number(2).end(3).check();
    Armature* self = tolua_self<Armature>(L, "hasEventListener");
    lua_pushboolean(L, self->hasEventListener(toEventType(L, 2)));
    return 1;
}

int DBArmature_setParentArmature(lua_State* L) {
    return withObject(L, kArmature, "setParentArmature", kArmature, true, &Armature::setParentArmature);
}

}  // namespace

void bindArmature(lua_State* L) {
    tolua_cclass(L, kArmature, kArmature, "NodeRGBA", nullptr);
    tolua_beginmodule(L, kArmature);
    tolua_function(L, "getDisplay", DBArmature_getDisplay);
    tolua_function(L, "getAnimation", DBArmature_getAnimation);
    tolua_function(L, "invalidUpdate", DBArmature_invalidUpdate);
    tolua_function(L, "getSlot", DBArmature_getSlot);
    tolua_function(L, "getBone", DBArmature_getBone);
    tolua_function(L, "getSlotByDisplay", DBArmature_getSlotByDisplay);
    tolua_function(L, "getBoneByDisplay", DBArmature_getBoneByDisplay);
    tolua_function(L, "removeSlot", DBArmature_removeSlot);
    tolua_function(L, "removeBone", DBArmature_removeBone);
    tolua_function(L, "removeSlotByName", DBArmature_removeSlotByName);
    tolua_function(L, "removeBoneByName", DBArmature_removeBoneByName);
    tolua_function(L, "addDBChild", DBArmature_addDBChild);
    tolua_function(L, "addBone", DBArmature_addBone);
    tolua_function(L, "updateSlotsZOrder", DBArmature_updateSlotsZOrder);
    tolua_function(L, "addDBObject", DBArmature_addDBObject);
    tolua_function(L, "removeDBObject", DBArmature_removeDBObject);
    tolua_function(L, "addEventListener", DBArmature_addEventListener);
    tolua_function(L, "removeEventListener", DBArmature_removeEventListener);
    tolua_function(L, "hasEventListener", DBArmature_hasEventListener);
    tolua_function(L, "setParentArmature", DBArmature_setParentArmature);
    tolua_endmodule(L);
}

}  // namespace luadbones
