/*
 * Lets Lua code build scene nodes and intercept their properties. createNode calls the script's
 * create function; afterwards each handler override wraps its value in a small lambda and passes
 * it to offer, which calls the script's property function. When offer returns false, the override
 * hands the unchanged arguments to the same handler of NodeLoader. Both kinds of call share one
 * Lua state and put its stack back to the height they found, so loading many properties does not
 * make it grow.
 */
#include "Classes/LuaClassLoader.h"

#include "Classes/tolua_fix.h"
#include "platform/engine/Node.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/script/LuaEngine.h"
#include "platform/tolua/ToluaBinding.h"

using engine::Node;
using engine::SceneReader;

namespace {

// Leaves one new table on the stack, holding values[0] at index 1 and values[1] at index 2, so
// values must point to at least two floats. Each lua_rawseti pops the number it stores, which is
// why the table is at -2 both times. For {1.5, 3} the script sees t[1] == 1.5 and t[2] == 3.
void pushPair(lua_State* L, const float* values) {
    lua_createtable(L, 2, 0);
    lua_pushnumber(L, values[0]);
    lua_rawseti(L, -2, 1);
    lua_pushnumber(L, values[1]);
    lua_rawseti(L, -2, 2);
}

}  // namespace

// m_state is read through m_stack, which works because the class declares m_stack first and
// members are initialised in declaration order. Swapping the two declarations would read an unset
// pointer.
LuaClassLoader::LuaClassLoader(const std::string& className, int createFunctionID, int handlePropFunctionID)
    : m_className(className),
      m_createFunctionID(createFunctionID),
      m_handlePropFunctionID(handlePropFunctionID),
      m_stack(engine::LuaEngine::defaultEngine()->getLuaStack()),
      m_state(m_stack->getLuaState()) {}

// The script's create function gets no arguments: neither the parent nor the reader is passed on.
Node* LuaClassLoader::createNode(Node*, SceneReader*) {
    lua_State* L = m_state;
    if (!L) return nullptr;
    int top = lua_gettop(L);
    if (!engine::LuaStack::pushFunctionByHandler(L, m_createFunctionID)) return nullptr;
    // The last argument is false here and true in offer: this call needs the results themselves
    // left on the stack, with their count returned, whereas offer only needs a yes or no.
    int results = engine::LuaStack::executeFunction(L, 0, false);
    Node* node = nullptr;
    tolua_Error err;
    // The count is tested first, since without a result -1 would not refer to anything the
    // function returned. The type test must come before the cast, as tolua hands back an untyped
    // pointer. Only the topmost value counts: a function returning (node, 5) gives null, because 5
    // is on top.
    if (results > 0 && tolua_isusertype(L, -1, "Node", 0, &err)) node = static_cast<Node*>(tolua_tousertype(L, -1, nullptr));
    // Drops all results, however many the script returned.
    lua_settop(L, top);
    return node;
}

// Runs the property function and reports whether it took the value. A false result also covers a
// missing function or state, so callers need no separate test before falling back to the base
// loader. pushValue must push exactly one value, because the call below is made with three
// arguments. With a starting height of 4, the function lands at 5, the node at 6, the name at 7
// and the value at 8; the final lua_settop returns to 4.
template <class PushValue>
bool LuaClassLoader::offer(Node* node, const char* name, PushValue pushValue) {
    lua_State* L = m_state;
    // A handler id of 0 means the class has no property function.
    if (!m_handlePropFunctionID || !L) return false;
    int top = lua_gettop(L);
    if (!engine::LuaStack::pushFunctionByHandler(L, m_handlePropFunctionID)) return false;
    toluafix_pushusertype_object(L, node, "Node");
    lua_pushstring(L, name);
    pushValue(L);
    int handled = engine::LuaStack::executeFunction(L, 3, true);
    lua_settop(L, top);
    return handled != 0;
}

// The pattern of all the handlers below. The lambda may capture by reference because offer runs it
// before returning. The fallback names NodeLoader explicitly; an unqualified call would dispatch
// back to this override and recurse without end.
void LuaClassLoader::handlePosition(Node* node, Node* parent, const char* name, const engine::Point& position,
                                    SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { tolua_pushcopy(L, position, "Point"); }))
        NodeLoader::handlePosition(node, parent, name, position, reader);
}

void LuaClassLoader::handlePoint(Node* node, Node* parent, const char* name, const engine::Point& point,
                                 SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { tolua_pushcopy(L, point, "Point"); }))
        NodeLoader::handlePoint(node, parent, name, point, reader);
}

// Looks the same to the script as handlePoint: the kind of property is not passed, so the function
// has to tell them apart by name.
void LuaClassLoader::handlePointLock(Node* node, Node* parent, const char* name, const engine::Point& point,
                                     SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { tolua_pushcopy(L, point, "Point"); }))
        NodeLoader::handlePointLock(node, parent, name, point, reader);
}

void LuaClassLoader::handleSize(Node* node, Node* parent, const char* name, const engine::Size& size,
                                SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { tolua_pushcopy(L, size, "Size"); }))
        NodeLoader::handleSize(node, parent, name, size, reader);
}

// The two factors travel as one table, since offer has room for a single value.
void LuaClassLoader::handleScaleLock(Node* node, Node* parent, const char* name, const float* scale,
                                     SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { pushPair(L, scale); }))
        NodeLoader::handleScaleLock(node, parent, name, scale, reader);
}

// The float is widened to Lua's number type. With double numbers, 0.1f arrives as about
// 0.1000000015, so a script should not compare it with 0.1 for equality.
void LuaClassLoader::handleFloat(Node* node, Node* parent, const char* name, float value, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushnumber(L, value); }))
        NodeLoader::handleFloat(node, parent, name, value, reader);
}

void LuaClassLoader::handleDegrees(Node* node, Node* parent, const char* name, float degrees, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushnumber(L, degrees); }))
        NodeLoader::handleDegrees(node, parent, name, degrees, reader);
}

// The value goes out as received; no scaling is applied here for the script.
void LuaClassLoader::handleFloatScale(Node* node, Node* parent, const char* name, float value, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushnumber(L, value); }))
        NodeLoader::handleFloatScale(node, parent, name, value, reader);
}

void LuaClassLoader::handleInteger(Node* node, Node* parent, const char* name, int value, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushinteger(L, value); }))
        NodeLoader::handleInteger(node, parent, name, value, reader);
}

void LuaClassLoader::handleIntegerLabeled(Node* node, Node* parent, const char* name, int value,
                                          SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushinteger(L, value); }))
        NodeLoader::handleIntegerLabeled(node, parent, name, value, reader);
}

void LuaClassLoader::handleFloatVar(Node* node, Node* parent, const char* name, const float* values,
                                    SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { pushPair(L, values); }))
        NodeLoader::handleFloatVar(node, parent, name, values, reader);
}

void LuaClassLoader::handleFloatXY(Node* node, Node* parent, const char* name, const float* values,
                                   SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { pushPair(L, values); }))
        NodeLoader::handleFloatXY(node, parent, name, values, reader);
}

// Pushed as a boolean and not as 0 or 1, because Lua treats the number 0 as true and an unchecked
// box would pass a plain "if value" test.
void LuaClassLoader::handleCheck(Node* node, Node* parent, const char* name, bool value, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushboolean(L, value); }))
        NodeLoader::handleCheck(node, parent, name, value, reader);
}

// The type name given here determines which bound methods the script can call on the object, so it
// must match the name used by the bindings.
void LuaClassLoader::handleSpriteFrame(Node* node, Node* parent, const char* name, engine::SpriteFrame* frame,
                                       SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { toluafix_pushusertype_object(L, frame, "SpriteFrame"); }))
        NodeLoader::handleSpriteFrame(node, parent, name, frame, reader);
}

void LuaClassLoader::handleAnimation(Node* node, Node* parent, const char* name, engine::Animation* animation,
                                     SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { toluafix_pushusertype_object(L, animation, "Animation"); }))
        NodeLoader::handleAnimation(node, parent, name, animation, reader);
}

void LuaClassLoader::handleTexture(Node* node, Node* parent, const char* name, engine::Texture2D* texture,
                                   SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { toluafix_pushusertype_object(L, texture, "Texture2D"); }))
        NodeLoader::handleTexture(node, parent, name, texture, reader);
}

// The unsigned type keeps the range at 0 to 255: a byte of 200 reaches the script as 200, not as
// -56.
void LuaClassLoader::handleByte(Node* node, Node* parent, const char* name, uint8_t value, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushinteger(L, value); }))
        NodeLoader::handleByte(node, parent, name, value, reader);
}

void LuaClassLoader::handleColor3(Node* node, Node* parent, const char* name, const engine::Color3B& color,
                                  SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { tolua_pushcopy(L, color, "Color3B"); }))
        NodeLoader::handleColor3(node, parent, name, color, reader);
}

// Reads two consecutive colours, so colors must point to at least two. They become a table with
// colors[0] at index 1 and colors[1] at index 2; the elements are Color4F objects, which pushPair
// cannot store.
void LuaClassLoader::handleColor4FVar(Node* node, Node* parent, const char* name, const engine::Color4F* colors,
                                      SceneReader* reader) {
    auto push = [&](lua_State* L) {
        lua_createtable(L, 2, 0);
        tolua_pushcopy(L, colors[0], "Color4F");
        lua_rawseti(L, -2, 1);
        tolua_pushcopy(L, colors[1], "Color4F");
        lua_rawseti(L, -2, 2);
    };
    if (!offer(node, name, push)) NodeLoader::handleColor4FVar(node, parent, name, colors, reader);
}

// Two flags become a table of booleans, shifted by one for Lua's indexing: flip {true, false}
// gives t[1] == true and t[2] == false.
void LuaClassLoader::handleFlip(Node* node, Node* parent, const char* name, const bool* flip, SceneReader* reader) {
    auto push = [&](lua_State* L) {
        lua_createtable(L, 2, 0);
        lua_pushboolean(L, flip[0]);
        lua_rawseti(L, -2, 1);
        lua_pushboolean(L, flip[1]);
        lua_rawseti(L, -2, 2);
    };
    if (!offer(node, name, push)) NodeLoader::handleFlip(node, parent, name, flip, reader);
}

void LuaClassLoader::handleBlendFunc(Node* node, Node* parent, const char* name, const engine::BlendFunc& blend,
                                     SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { tolua_pushcopy(L, blend, "BlendFunc"); }))
        NodeLoader::handleBlendFunc(node, parent, name, blend, reader);
}

// lua_pushstring makes Lua's own copy, so a script may keep the name after the call. A null
// pointer is pushed as nil, which still fills the third argument.
void LuaClassLoader::handleFntFile(Node* node, Node* parent, const char* name, const char* file, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushstring(L, file); }))
        NodeLoader::handleFntFile(node, parent, name, file, reader);
}

void LuaClassLoader::handleString(Node* node, Node* parent, const char* name, const char* text, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushstring(L, text); }))
        NodeLoader::handleString(node, parent, name, text, reader);
}

void LuaClassLoader::handleText(Node* node, Node* parent, const char* name, const char* text, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushstring(L, text); }))
        NodeLoader::handleText(node, parent, name, text, reader);
}

void LuaClassLoader::handleFontTTF(Node* node, Node* parent, const char* name, const char* font, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { lua_pushstring(L, font); }))
        NodeLoader::handleFontTTF(node, parent, name, font, reader);
}

// If the script takes this property, the base loader never sees root, so whatever is to be done
// with the loaded subtree is then up to the script.
void LuaClassLoader::handleSubFile(Node* node, Node* parent, const char* name, Node* root, SceneReader* reader) {
    if (!offer(node, name, [&](lua_State* L) { toluafix_pushusertype_object(L, root, "Node"); }))
        NodeLoader::handleSubFile(node, parent, name, root, reader);
}
