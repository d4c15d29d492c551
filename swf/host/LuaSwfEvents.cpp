// The event classes of the module "swf": ASObject (the base, without methods), the
// constants of ASEventPhase, ASEvent, and ASEventForScript, the wrapper a Lua listener
// receives for the length of its call.

#include "swf/core/ASValue.h"
#include "swf/core/String.h"
#include "swf/host/ASEventForScript.h"
#include "swf/host/LuaSwfSupport.h"
#include "swf/lib/ASEvent.h"
#include "swf/runtime/StandardMember.h"

namespace swf {
namespace luaswf {

namespace {

// Shorthand for event methods that take nothing but self.
ASEvent* event(lua_State* L, const char* function) { return checkedSelf<ASEvent>(L, kASEvent, function); }

// The type comes as a String object and not as a Lua string, and is dereferenced, so nil is not
// accepted.
int eventReset(lua_State* L) {
    ToluaArgs(L, "reset").self(kASEvent).object(2, "const String").end(3).check();
    selfOf<ASEvent>(L, "reset")->reset(*arg<String>(L, 2));
    return 0;
}

// Nil is accepted and clears the target by passing null. A display object fits too, since
// Character derives from ASObject in Lua.
int eventSetTarget(lua_State* L) {
    ToluaArgs(L, "setTarget").self(kASEvent).objectOrNil(2, kASObject).end(3).check();
    selfOf<ASEvent>(L, "setTarget")->setTarget(arg<ASObject>(L, 2));
    return 0;
}

// What scripts call bubbling is the event's propagate flag in C++.
int eventSetBubbles(lua_State* L) {
    ToluaArgs(L, "setBubbles").self(kASEvent).boolean(2).end(3).check();
    selfOf<ASEvent>(L, "setBubbles")->setPropagate(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

// The number is handed on as it is; the constants of ASEventPhase give scripts the values for it.
int eventSetPhase(lua_State* L) {
    ToluaArgs(L, "setPhase").self(kASEvent).number(2).end(3).check();
    selfOf<ASEvent>(L, "setPhase")->setPhase(tolua_toint(L, 2, 0));
    return 0;
}

int eventStopPropagation(lua_State* L) {
    event(L, "stopPropagation")->stopPropagation();
    return 0;
}

int eventStopImmediatePropagation(lua_State* L) {
    event(L, "stopImmediatePropagation")->stopImmediatePropagation();
    return 0;
}

// Reads a member into the script's ASValue as Character's method of this name does. A refused
// member number skips the lookup, leaves the ASValue alone and returns false.
int eventGetStandardMember(lua_State* L) {
    ToluaArgs(L, "getStandardMember").self(kASEvent).number(2).object(3, kASValue).end(4).check();
    ASEvent* self = selfOf<ASEvent>(L, "getStandardMember");
    as_standard_member member = M_INVALID_MEMBER;
    ASValue* out = valueArg(L, 3);
    bool found = false;
    if (toStandardMember(L, 2, &member)) changeValue(out, [&] { found = self->getStandardMember(member, out); });
    lua_pushboolean(L, found);
    return 1;
}

int eventGetType(lua_State* L) {
    lua_pushstring(L, event(L, "getType")->getType().c_str());
    return 1;
}

// Unwraps the event for a listener, which can then call the ASEvent methods on it, stopPropagation
// for example.
int wrapperGetASEvent(lua_State* L) {
    pushObject(L, checkedSelf<ASEventForScript>(L, kASEventForScript, "getASEvent")->getASEvent(), kASEvent);
    return 1;
}

}  // namespace

// Registered without methods, it still serves as the base type that Character and ASEvent name, so
// both fit an ASObject argument.
void bindASObject(lua_State* L) { tolua_cclass(L, "ASObject", kASObject, "", nullptr); }

// This class exists just to carry the three constants, so it has no functions.
void bindASEventPhase(lua_State* L) {
    tolua_cclass(L, "ASEventPhase", "ASEventPhase", "", nullptr);
    tolua_beginmodule(L, "ASEventPhase");
    tolua_constant(L, "CAPTURE", ASEventPhase::CAPTURE);
    tolua_constant(L, "TARGET", ASEventPhase::TARGET);
    tolua_constant(L, "BUBBLING", ASEventPhase::BUBBLING);
    tolua_endmodule(L);
}

// No collector function is registered, so a collected userdata does not delete the event.
void bindASEvent(lua_State* L) {
    tolua_cclass(L, "ASEvent", kASEvent, kASObject, nullptr);
    tolua_beginmodule(L, "ASEvent");
    tolua_function(L, "reset", eventReset);
    tolua_function(L, "setTarget", eventSetTarget);
    tolua_function(L, "setBubbles", eventSetBubbles);
    tolua_function(L, "setPhase", eventSetPhase);
    tolua_function(L, "stopPropagation", eventStopPropagation);
    tolua_function(L, "stopImmediatePropagation", eventStopImmediatePropagation);
    tolua_function(L, "getStandardMember", eventGetStandardMember);
    tolua_function(L, "getType", eventGetType);
    tolua_endmodule(L);
}

// The wrapper's class is separate from ASEvent: event methods are not available on it directly,
// and getASEvent is the way to them.
void bindASEventForScript(lua_State* L) {
    tolua_cclass(L, "ASEventForScript", kASEventForScript, "", nullptr);
    tolua_beginmodule(L, "ASEventForScript");
    tolua_function(L, "getASEvent", wrapperGetASEvent);
    tolua_endmodule(L);
}

}  // namespace luaswf
}  // namespace swf
