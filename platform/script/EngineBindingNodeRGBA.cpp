// NodeRGBA for scripts: the colour and opacity of a node, and their cascading.

#include "platform/engine/NodeRGBA.h"
#include "platform/script/EngineBinding.h"
#include "platform/tolua/ToluaBinding.h"

namespace engine {

namespace {

// Exposes the colour, opacity and cascade switches of NodeRGBA to Lua. Each script call lands in
// one of the C functions below with the object, or the class table for create, at stack index 1;
// the arguments are tested first, then the engine method runs and its result, if it has one, is
// pushed. Members of the same shape share a helper that receives the script name and a pointer to
// the engine method. bindEngineNodeRGBA then puts the functions in the class table under the names
// scripts use.
int NodeRGBA_create(lua_State* L) {
    ToluaArgs(L, "create").classTable("NodeRGBA").end(2).check();
    tolua_pushusertype(L, NodeRGBA::create(), "NodeRGBA");
    return 1;
}

int NodeRGBA_setColor(lua_State* L) {
    ToluaArgs(L, "setColor").self("NodeRGBA").object(2, "const Color3B").end(3).check();
    // The lookup returns an untyped pointer, so the type test above has to name the same class as
    // this cast.
    auto* color = static_cast<Color3B*>(tolua_tousertype(L, 2, nullptr));
    tolua_self<NodeRGBA>(L, "setColor")->setColor(*color);
    return 0;
}

// The engine getter returns a reference, but the script receives its own Color3B. Changing r, g or
// b on that result leaves the node as it was; a script has to pass the colour back through
// setColor.
int pushColor(lua_State* L, const char* function, const Color3B& (NodeRGBA::*get)() const) {
    ToluaArgs(L, function).self("const NodeRGBA").end(2).check();
    tolua_pushcopy(L, (tolua_self<NodeRGBA>(L, function)->*get)(), "Color3B");
    return 1;
}

int NodeRGBA_getColor(lua_State* L) { return pushColor(L, "getColor", &NodeRGBA::getColor); }
int NodeRGBA_getDisplayedColor(lua_State* L) { return pushColor(L, "getDisplayedColor", &NodeRGBA::getDisplayedColor); }

int NodeRGBA_setOpacity(lua_State* L) {
    ToluaArgs(L, "setOpacity").self("NodeRGBA").number(2).end(3).check();
    // The number is mandatory in the check, so the fallback 255 is not a way to leave the opacity
    // out.
    tolua_self<NodeRGBA>(L, "setOpacity")->setOpacity(tolua_tobyte(L, 2, 255));
    return 0;
}

int pushOpacity(lua_State* L, const char* function, uint8_t (NodeRGBA::*get)() const) {
    ToluaArgs(L, function).self("const NodeRGBA").end(2).check();
    lua_pushnumber(L, (tolua_self<NodeRGBA>(L, function)->*get)());
    return 1;
}

int NodeRGBA_getOpacity(lua_State* L) { return pushOpacity(L, "getOpacity", &NodeRGBA::getOpacity); }
int NodeRGBA_getDisplayedOpacity(lua_State* L) {
    return pushOpacity(L, "getDisplayedOpacity", &NodeRGBA::getDisplayedOpacity);
}

// The name serves both the argument check and the self lookup, so it must be the name under which
// the caller is registered.
int setFlag(lua_State* L, const char* function, void (NodeRGBA::*set)(bool)) {
    ToluaArgs(L, function).self("NodeRGBA").boolean(2).end(3).check();
    (tolua_self<NodeRGBA>(L, function)->*set)(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int getFlag(lua_State* L, const char* function, bool (NodeRGBA::*get)() const) {
    // Getters ask for a const self and setters for a plain one, which keeps const objects readable
    // from scripts.
    ToluaArgs(L, function).self("const NodeRGBA").end(2).check();
    lua_pushboolean(L, (tolua_self<NodeRGBA>(L, function)->*get)());
    return 1;
}

int NodeRGBA_setCascadeColorEnabled(lua_State* L) {
    return setFlag(L, "setCascadeColorEnabled", &NodeRGBA::setCascadeColorEnabled);
}
int NodeRGBA_isCascadeColorEnabled(lua_State* L) {
    return getFlag(L, "isCascadeColorEnabled", &NodeRGBA::isCascadeColorEnabled);
}
int NodeRGBA_setCascadeOpacityEnabled(lua_State* L) {
    return setFlag(L, "setCascadeOpacityEnabled", &NodeRGBA::setCascadeOpacityEnabled);
}
int NodeRGBA_isCascadeOpacityEnabled(lua_State* L) {
    return getFlag(L, "isCascadeOpacityEnabled", &NodeRGBA::isCascadeOpacityEnabled);
}

}  // namespace

// Node is declared as the base by name only, and bindEngineNodes is what declares it. LayerColor
// in turn names NodeRGBA as its base, which is how it gets these members.
void bindEngineNodeRGBA(lua_State* L) {
    tolua_cclass(L, "NodeRGBA", "NodeRGBA", "Node", nullptr);
    tolua_beginmodule(L, "NodeRGBA");
    tolua_function(L, "create", NodeRGBA_create);
    tolua_function(L, "setColor", NodeRGBA_setColor);
    tolua_function(L, "getColor", NodeRGBA_getColor);
    tolua_function(L, "getDisplayedColor", NodeRGBA_getDisplayedColor);
    tolua_function(L, "setOpacity", NodeRGBA_setOpacity);
    tolua_function(L, "getOpacity", NodeRGBA_getOpacity);
    tolua_function(L, "getDisplayedOpacity", NodeRGBA_getDisplayedOpacity);
    tolua_function(L, "setCascadeColorEnabled", NodeRGBA_setCascadeColorEnabled);
    tolua_function(L, "isCascadeColorEnabled", NodeRGBA_isCascadeColorEnabled);
    tolua_function(L, "setCascadeOpacityEnabled", NodeRGBA_setCascadeOpacityEnabled);
    tolua_function(L, "isCascadeOpacityEnabled", NodeRGBA_isCascadeOpacityEnabled);
    tolua_endmodule(L);
}

}  // namespace engine
