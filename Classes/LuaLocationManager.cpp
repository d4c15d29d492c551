// Lua module "LocationManager" and the class Location.

#include "Classes/LuaLocationManager.h"

#include "Classes/tolua_fix.h"
#include "platform/jni/LocationManager.h"
#include "platform/script/LuaStack.h"
#include "platform/tolua/ToluaBinding.h"

namespace {

// Hands every update to one script function, in the Lua state that started updates.
class LocationDelegateToLua : public engine::LocationDelegate {
public:
    LocationDelegateToLua(lua_State* L, int handler) : m_L(L), m_handler(handler) {}
    // Gives back the reference that start took; until then the registry keeps the script function
    // from being collected.
    ~LocationDelegateToLua() override { toluafix_remove_function_by_refid(m_L, m_handler); }

    void didUpdateToLocation(const engine::Location& location) override {
        // The function has to be on the stack before its argument; with no function for the
        // handler the update is dropped.
        if (!engine::LuaStack::pushFunctionByHandler(m_L, m_handler)) return;
        tolua_pushcopy(m_L, location, "Location");  // Lua owns the copy
        engine::LuaStack::executeFunction(m_L, 1, true);
        lua_settop(m_L, 0);
    }

private:
    lua_State* m_L;
    int m_handler;
};

// Owned here. Null means updates are off, which is what start, stop and LocationManager_stopAll
// test.
LocationDelegateToLua* s_active = nullptr;

// The manager lets go of the delegate before the delete, so it is not left holding a pointer to
// freed memory.
void stopActive() {
    engine::LocationManager* manager = engine::LocationManager::sharedManager();
    manager->setDelegate(nullptr);
    manager->stop();
    delete s_active;
    s_active = nullptr;
}

int start(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Tested before the reference is taken: a refused second start leaks none and leaves the
    // running delegate in place.
    if (s_active) return luaL_error(L, "location manager is started");
    int handler = toluafix_ref_function(L, 1, 0);
    s_active = new LocationDelegateToLua(L, handler);
    engine::LocationManager* manager = engine::LocationManager::sharedManager();
    // Set before start, so that even the first update has a receiver.
    manager->setDelegate(s_active);
    manager->start();
    lua_pushnil(L);
    return 1;
}

int stop(lua_State* L) {
    if (!s_active) return luaL_error(L, "location manager is not start");
    stopActive();
    lua_pushnil(L);
    return 1;
}

// Location's four number fields.
constexpr char kLongitude[] = "longitude", kLatitude[] = "latitude", kAccuracy[] = "horizontalAccuracy",
               kTimestamp[] = "timestamp";

int Location_new(lua_State* L) {
    ToluaArgs(L, "new").classTable("Location").end(2).check();
    tolua_pushcopy(L, engine::Location(), "Location");
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"start", start},
    {"stop", stop},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_locationManager(lua_State* L) {
    tolua_open(L);
    // The type name is registered first, since tolua_cclass and the later pushes look up its
    // metatable.
    tolua_usertype(L, "Location");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "Location", "Location", "", tolua_collect<engine::Location>);
    tolua_beginmodule(L, "Location");
    tolua_function(L, "new_local", Location_new);
    tolua_function(L, ".call", Location_new);
    tolua_numberfield<&engine::Location::longitude, kLongitude>(L);
    tolua_numberfield<&engine::Location::latitude, kLatitude>(L);
    tolua_numberfield<&engine::Location::horizontalAccuracy, kAccuracy>(L);
    tolua_numberfield<&engine::Location::timestamp, kTimestamp>(L);
    tolua_endmodule(L);
    tolua_endmodule(L);

    luaL_newlib(L, kFunctions);
    // lua_setglobal pops one reference to the table; this second one remains as the result.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "LocationManager");
    return 1;
}

// Unlike stop, does nothing when updates are off. Call it before closing the Lua state, because
// the delegate's destructor still uses that state.
void LocationManager_stopAll() {
    if (s_active) stopActive();
}
