// What scripts hold of the player. A display object or event pushed to Lua is pinned
// while its userdata lives: the userdata's pin guard (a value of a weak-keyed table, so it
// goes one collection after the userdata) unpins it. The player's other objects (the
// player, roots, façades, definitions) are held as the binding runtime holds any object it
// does not own. Whatever ends first, the object or its userdata, the other side never
// reaches freed memory: an ending object leaves its userdata holding null
// (engine::scriptObjectEnded), an ending guard unpins only a live object. An object that
// a script's value keeps past the end of its player (ASObject::hasEnded) is never pushed
// again, and the value reads as undefined.
//
// Per Lua state, an ownership record keeps what the state's scripts own outright: values
// made by a class's new and the references scripts took on definitions; they are given back
// when the state closes.

#include <map>
#include <new>
#include <utility>
#include <vector>

#include "Classes/tolua_fix.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASProperty.h"
#include "swf/core/ASValue.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/WeakPtr.h"
#include "swf/host/LuaSwfSupport.h"
#include "swf/runtime/RenderFX.h"
#include "swf/vm/ASFunction.h"

namespace swf {
namespace luaswf {

namespace {

constexpr const char* kPins = "swf.pins";
constexpr const char* kPinGuard = "swf.pinguard";
constexpr const char* kOwnership = "swf.ownership";

struct PinGuard {
    weak_ptr<ASObject> object;
};

struct Ownership {
    std::vector<std::pair<void*, void (*)(void*)>> objects;
    std::map<CharacterDef*, int> references;
};

int collectPinGuard(lua_State* L) {
    auto* guard = static_cast<PinGuard*>(lua_touserdata(L, 1));
    if (ASObject* object = guard->object.get_ptr()) object->unpin();
    guard->~PinGuard();
    return 0;
}

int collectOwnership(lua_State* L) {
    auto* ownership = static_cast<Ownership*>(lua_touserdata(L, 1));
    for (auto& owned : ownership->objects) owned.second(owned.first);
    for (auto& entry : ownership->references)
        for (int i = 0; i < entry.second; ++i) entry.first->dropRef();
    ownership->~Ownership();
    return 0;
}

Ownership* ownership(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kOwnership);
    auto* record = static_cast<Ownership*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return record;
}

// The pusher of the ASObject hierarchy (".push" of its root class): the cached userdata,
// or a new one that pins its object.
int pushPinned(lua_State* L) {
    void* object = lua_touserdata(L, 1);
    if (static_cast<ASObject*>(object)->hasEnded()) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype_plain(L, object, lua_tostring(L, 2));
    const int userdata = lua_gettop(L);
    if (lua_type(L, userdata) != LUA_TUSERDATA) return 1;
    lua_getfield(L, LUA_REGISTRYINDEX, kPins);
    const int pins = lua_gettop(L);
    lua_pushvalue(L, userdata);
    lua_rawget(L, pins);
    const bool pinned = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!pinned) {
        ASObject* held = static_cast<ASObject*>(object);
        auto* guard = new (lua_newuserdata(L, sizeof(PinGuard))) PinGuard;
        luaL_setmetatable(L, kPinGuard);
        guard->object = held;
        lua_pushvalue(L, userdata);
        lua_insert(L, -2);
        lua_rawset(L, pins);
        held->pin();
        toluafix_hold_object(L, userdata, object);
    }
    lua_settop(L, userdata);
    return 1;
}

template <class Action>
void forEachHeldObject(const ASValue& value, Action action) {
    if (ASObject* object = value.toObject()) action(object);
    if (!value.isProperty()) return;
    if (ASObject* target = value.getPropertyTarget()) action(target);
    if (ASProperty* property = value.toProperty()) {
        if (ASFunction* getter = property->getGetter()) action(getter);
        if (ASFunction* setter = property->getSetter()) action(setter);
    }
}

}  // namespace

void installHolders(lua_State* L) {
    // Once per state: a second opening keeps what the first one holds.
    lua_getfield(L, LUA_REGISTRYINDEX, kOwnership);
    const bool installed = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (installed) return;
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kPins);

    luaL_newmetatable(L, kPinGuard);
    lua_pushcfunction(L, collectPinGuard);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);

    new (lua_newuserdata(L, sizeof(Ownership))) Ownership;
    lua_newtable(L);
    lua_pushcfunction(L, collectOwnership);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kOwnership);

    tolua_usertype(L, kASObject);
    luaL_getmetatable(L, kASObject);
    lua_pushliteral(L, ".push");
    lua_pushcfunction(L, pushPinned);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    for (const char* type : {kPlayer, kRoot, kRenderFX, kCharacterDef, kBitmapCharacterDef, kCanvas})
        toluafix_hold_type(L, type);

    // A cursor returned by value is Lua's; its type has no class to give it a collector.
    tolua_usertype(L, kCursor);
    luaL_getmetatable(L, kCursor);
    lua_pushliteral(L, ".collector");
    lua_pushcfunction(L, tolua_collect<RenderFX::Cursor>);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void holdValue(ASValue& value) {
    forEachHeldObject(value, [](ASObject* object) { object->pin(); });
    // An interned text is shared, not copied: the value takes its own.
    if (value.getType() == ASValue::SHARED_STRING && value.toString().isPermanent())
        value.setString(value.toString().c_str());
}

void releaseValue(const ASValue& value) {
    forEachHeldObject(value, [](ASObject* object) { object->unpin(); });
}

ASValue* liveValue(ASValue* value) {
    bool ended = false;
    forEachHeldObject(*value, [&](ASObject* object) { ended = ended || object->hasEnded(); });
    if (ended) changeValue(value, [&] { value->dropRefs(); });
    return value;
}

void ownObject(lua_State* L, void* object, void (*release)(void* object)) {
    if (Ownership* record = ownership(L)) record->objects.emplace_back(object, release);
}

void addScriptRef(lua_State* L, CharacterDef* def) {
    Ownership* record = ownership(L);
    if (!record) return;
    def->addRef();
    ++record->references[def];
}

void dropScriptRef(lua_State* L, CharacterDef* def) {
    Ownership* record = ownership(L);
    if (!record) return;
    auto it = record->references.find(def);
    if (it == record->references.end()) return;
    if (--it->second == 0) record->references.erase(it);
    def->dropRef();
}

}  // namespace luaswf
}  // namespace swf
