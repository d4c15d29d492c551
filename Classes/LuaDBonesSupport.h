#pragma once
// What the files of the DBones module share: the type names, name keys from Lua strings,
// the pushes of runtime objects, and one-line bindings of plain getters and setters.
// Every binder registers one class into the module table on top of the stack.

#include "Classes/StringFindKey.h"
#include "platform/tolua/ToluaBinding.h"

namespace dbones {
class Armature;
}  // namespace dbones

namespace luadbones {

constexpr const char* kObject = "_Object";
constexpr const char* kPoint = "DBPoint";
constexpr const char* kRectangle = "DBRectangle";
constexpr const char* kArmatureData = "DBArmatureData";
constexpr const char* kSkeletonData = "DBSkeletonData";
constexpr const char* kTextureAtlas = "DBITextureAtlas";
constexpr const char* kBone = "DBBone";
constexpr const char* kArmature = "DBArmature";
constexpr const char* kDBObject = "DBObject";
constexpr const char* kSlot = "DBSlot";
constexpr const char* kFrame = "DBFrame";
constexpr const char* kTimelineState = "DBTimelineState";
constexpr const char* kDBAnimationState = "DBDBAnimationState";
constexpr const char* kAnimationState = "DBAnimationState";
constexpr const char* kAnimation = "DBAnimation";
constexpr const char* kDisplayNode = "DBDisplayNode";
constexpr const char* kBaseFactory = "DBBaseFactory";
constexpr const char* kNodeFactory = "DBNodeFactory";
// The engine's node type as the runtime names it; declared here without functions.
constexpr const char* kEngineNode = "engine::Node";

// The key of the name argument at lo (nil or absent: the empty name).
inline StringFindKey nameKey(lua_State* L, int lo) { return StringFindKey(tolua_tostring(L, lo, "")); }

// The object argument at lo: null for nil, and for an armature or factory that is no more.
template <class T>
T* argument(lua_State* L, int lo) {
    return static_cast<T*>(tolua_tousertype(L, lo, nullptr));
}

// An armature goes through the engine objects' pusher (toluafix_pushusertype_object):
// one userdata for its whole life, null once it is destroyed.
void pushArmature(lua_State* L, dbones::Armature* armature);

// An event type: an integer kept inside the range of a short.
short toEventType(lua_State* L, int lo);

// One-line bindings: the function tests its self (of type) and no further argument, or
// one number or boolean, and calls the member.
template <class T, class R>
int getNumber(lua_State* L, const char* type, const char* function, R (T::*get)() const) {
    ToluaArgs(L, function).self(type).end(2).check();
    lua_pushnumber(L, static_cast<lua_Number>((tolua_self<T>(L, function)->*get)()));
    return 1;
}

template <class T>
int getBoolean(lua_State* L, const char* type, const char* function, bool (T::*get)() const) {
    ToluaArgs(L, function).self(type).end(2).check();
    lua_pushboolean(L, (tolua_self<T>(L, function)->*get)());
    return 1;
}

template <class T>
int setFloat(lua_State* L, const char* type, const char* function, void (T::*set)(float)) {
    ToluaArgs(L, function).self(type).number(2).end(3).check();
    T* self = tolua_self<T>(L, function);
    (self->*set)(tolua_tofloat(L, 2, 0));
    return 0;
}

template <class T>
int setBoolean(lua_State* L, const char* type, const char* function, void (T::*set)(bool)) {
    ToluaArgs(L, function).self(type).boolean(2).end(3).check();
    T* self = tolua_self<T>(L, function);
    (self->*set)(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

template <class T>
int call(lua_State* L, const char* type, const char* function, void (T::*member)()) {
    ToluaArgs(L, function).self(type).end(2).check();
    (tolua_self<T>(L, function)->*member)();
    return 0;
}

// self:function() -> the object the member answers, as resultType (nil for none).
template <class T, class R>
int getObject(lua_State* L, const char* type, const char* function, const char* resultType, R* (T::*get)() const) {
    ToluaArgs(L, function).self(type).end(2).check();
    tolua_pushusertype(L, (tolua_self<T>(L, function)->*get)(), resultType);
    return 1;
}

// self:function(object): the member with the object argument, of argType; with
// nilAllowed nil passes as null.
template <class T, class A>
int withObject(lua_State* L, const char* type, const char* function, const char* argType, bool nilAllowed,
               void (T::*member)(A*)) {
    ToluaArgs args(L, function);
    args.self(type);
    if (nilAllowed)
        args.objectOrNil(2, argType);
    else
        args.object(2, argType);
    args.end(3).check();
    (tolua_self<T>(L, function)->*member)(argument<A>(L, 2));
    return 0;
}

// self:function(name): the member with the name's key.
template <class T>
int withName(lua_State* L, const char* type, const char* function, void (T::*member)(const StringFindKey&)) {
    ToluaArgs(L, function).self(type).string(2).end(3).check();
    (tolua_self<T>(L, function)->*member)(nameKey(L, 2));
    return 0;
}

// The classes, in the order the opener registers them.
void bindObject(lua_State* L);
void bindPoint(lua_State* L);
void bindRectangle(lua_State* L);
void bindArmatureData(lua_State* L);
void bindSkeletonData(lua_State* L);
void bindTextureAtlas(lua_State* L);
void bindBone(lua_State* L);
void bindArmature(lua_State* L);
void bindDBObject(lua_State* L);
void bindSlot(lua_State* L);
void bindStateTypes(lua_State* L);
void bindAnimationState(lua_State* L);
void bindAnimation(lua_State* L);
void bindDisplayNode(lua_State* L);
void bindNodeFactory(lua_State* L);

}  // namespace luadbones
