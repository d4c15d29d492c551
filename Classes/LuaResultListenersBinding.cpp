/*
 * Exposes the result listeners to Lua and lets scripts attach them to plug-in protocols. A script
 * makes a listener from one or two functions, each turned into a handler reference id that the
 * listener then owns, and passes it to the setter of the matching protocol. Ownership depends on
 * the constructor: new leaves deletion to the script, while new_local and the call form give the
 * object to Lua's collector. tolua_ResultListeners_open registers the type names first and then
 * binds classes and protocols to the global table.
 */
#include "Classes/LuaResultListenersBinding.h"

#include "Classes/LuaResultListeners.h"
#include "Classes/tolua_fix.h"
#include "platform/tolua/ToluaBinding.h"

namespace {

// The templates below take the address of these constants, since a string literal cannot be a
// template argument. They must therefore stay objects with static storage.
constexpr const char* kAds = "LuaAdsListener";
constexpr const char* kShare = "LuaShareResultListener";
constexpr const char* kSocial = "LuaSocialResultListener";
constexpr const char* kUser = "LuaUserActionListener";

// LuaAdsListener:new(onResult, onPoints), and new_local (or a call of the class) when
// luaOwned. All three report their argument errors as 'new'.
int newAdsListener(lua_State* L, bool luaOwned) {
    // Stack index 1 is the class table because scripts call with a colon, so the functions sit at
    // 2 and 3 and index 4 must be empty. The check comes before any reference is taken or listener
    // allocated.
    ToluaArgs(L, "new").classTable(kAds).function(2).function(3).end(4).check();
    int resultHandler = toluafix_ref_function(L, 2, 0);
    int pointsHandler = toluafix_ref_function(L, 3, 0);
    auto* listener = new LuaAdsListener(resultHandler, pointsHandler);
    // An owned listener is deleted by tolua_collect once Lua drops its userdata, so a script has
    // to keep it referenced for as long as it wants reports. One that is not owned lives until
    // delete is called on it.
    if (luaOwned)
        tolua_pushusertype_and_takeownership(L, listener, kAds);
    else
        tolua_pushusertype(L, listener, kAds);
    return 1;
}

int LuaAdsListener_new(lua_State* L) { return newAdsListener(L, false); }
int LuaAdsListener_new_local(lua_State* L) { return newAdsListener(L, true); }

// The three listeners of one function: Class:new(f), and new_local (or a call of the
// class) when luaOwned.
template <class Listener, const char* const* Type>
int newListener(lua_State* L, bool luaOwned) {
    // As in newAdsListener, but with one function, so the arguments must end at index 3.
    ToluaArgs(L, "new").classTable(*Type).function(2).end(3).check();
    auto* listener = new Listener(toluafix_ref_function(L, 2, 0));
    if (luaOwned)
        tolua_pushusertype_and_takeownership(L, listener, *Type);
    else
        tolua_pushusertype(L, listener, *Type);
    return 1;
}

// Fixes luaOwned to give the plain signature that Lua needs for a C function.
template <class Listener, const char* const* Type>
int Listener_new(lua_State* L) {
    return newListener<Listener, Type>(L, false);
}

template <class Listener, const char* const* Type>
int Listener_new_local(lua_State* L) {
    return newListener<Listener, Type>(L, true);
}

// listener:delete(): the userdata is left holding null, so later calls and the collector
// see a dead object.
template <class Listener, const char* const* Type>
int Listener_delete(lua_State* L) {
    ToluaArgs(L, "delete").self(*Type).end(2).check();
    // Called for its check of self; the result is unused because tolua_release supplies the
    // pointer that is deleted.
    tolua_self<Listener>(L, "delete");
    // The listener's destructor runs here and releases its handler ids as well.
    delete static_cast<Listener*>(tolua_release(L, 1));
    return 0;
}

// protocol:setXListener(listener or nil)
template <class Protocol, class Listener, class Interface, void (Protocol::*Set)(Interface*)>
int setProtocolListener(lua_State* L, const char* function, const char* protocolType, const char* listenerType) {
    ToluaArgs(L, function).self(protocolType).objectOrNil(2, listenerType).end(3).check();
    // With nil as the argument, tolua_tousertype returns its default, nullptr, and the setter
    // receives null. The untyped pointer is cast to Listener, the type it was pushed as, and only
    // then converted to Interface; casting straight to Interface could give a wrong address.
    Protocol* self = tolua_self<Protocol>(L, function);
    (self->*Set)(static_cast<Listener*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}

// The four wrappers below supply the setter and the Lua type names, which a bare lua_CFunction has
// no way to receive.
int ProtocolAds_setAdsListener(lua_State* L) {
    return setProtocolListener<plugin::ProtocolAds, LuaAdsListener, plugin::AdsListener,
                               &plugin::ProtocolAds::setAdsListener>(L, "setAdsListener", "ProtocolAds", kAds);
}

int ProtocolShare_setResultListener(lua_State* L) {
    return setProtocolListener<plugin::ProtocolShare, LuaShareResultListener, plugin::ShareResultListener,
                               &plugin::ProtocolShare::setResultListener>(L, "setResultListener", "ProtocolShare",
                                                                         kShare);
}

int ProtocolSocial_setListener(lua_State* L) {
    return setProtocolListener<plugin::ProtocolSocial, LuaSocialResultListener, plugin::SocialListener,
                               &plugin::ProtocolSocial::setListener>(L, "setListener", "ProtocolSocial", kSocial);
}

int ProtocolUser_setActionListener(lua_State* L) {
    return setProtocolListener<plugin::ProtocolUser, LuaUserActionListener, plugin::UserActionListener,
                               &plugin::ProtocolUser::setActionListener>(L, "setActionListener", "ProtocolUser",
                                                                        kUser);
}

template <class Listener, const char* const* Type>
void bindListener(lua_State* L) {
    // The collector function is what frees listeners made by new_local or the call form.
    tolua_cclass(L, *Type, *Type, "", tolua_collect<Listener>);
    tolua_beginmodule(L, *Type);
    tolua_function(L, "new", Listener_new<Listener, Type>);
    tolua_function(L, "new_local", Listener_new_local<Listener, Type>);
    // The .call entry makes Class(f) the same as Class:new_local(f), so the result belongs to Lua.
    tolua_function(L, ".call", Listener_new_local<Listener, Type>);
    tolua_function(L, "delete", Listener_delete<Listener, Type>);
    tolua_endmodule(L);
}

// Binds one protocol with its single setter. The null collector means that Lua never deletes a
// protocol through this binding.
void bindProtocol(lua_State* L, const char* type, const char* setter, lua_CFunction function) {
    tolua_cclass(L, type, type, "PluginProtocol", nullptr);
    tolua_beginmodule(L, type);
    tolua_function(L, setter, function);
    tolua_endmodule(L);
}

}  // namespace

int tolua_ResultListeners_open(lua_State* L) {
    tolua_open(L);
    // The type names are registered before the class declarations below refer to them, the base
    // PluginProtocol included.
    for (const char* type : {kAds, kShare, kSocial, kUser, "PluginProtocol", "ProtocolAds", "ProtocolShare",
                             "ProtocolSocial", "ProtocolUser"})
        tolua_usertype(L, type);
    // The plug-in manager deletes protocols that scripts may hold.
    toluafix_hold_type(L, "PluginProtocol");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);

    // Bound by hand because its constructors take two functions, which bindListener's one-function
    // templates cannot do; delete is still the shared template.
    tolua_cclass(L, kAds, kAds, "", tolua_collect<LuaAdsListener>);
    tolua_beginmodule(L, kAds);
    tolua_function(L, "new", LuaAdsListener_new);
    tolua_function(L, "new_local", LuaAdsListener_new_local);
    tolua_function(L, ".call", LuaAdsListener_new_local);
    tolua_function(L, "delete", Listener_delete<LuaAdsListener, &kAds>);
    tolua_endmodule(L);
    bindListener<LuaShareResultListener, &kShare>(L);
    bindListener<LuaSocialResultListener, &kSocial>(L);
    bindListener<LuaUserActionListener, &kUser>(L);

    // The common base, declared ahead of the four protocols that name it as their parent.
    tolua_cclass(L, "PluginProtocol", "PluginProtocol", "", nullptr);
    bindProtocol(L, "ProtocolAds", "setAdsListener", ProtocolAds_setAdsListener);
    bindProtocol(L, "ProtocolShare", "setResultListener", ProtocolShare_setResultListener);
    bindProtocol(L, "ProtocolSocial", "setListener", ProtocolSocial_setListener);
    bindProtocol(L, "ProtocolUser", "setActionListener", ProtocolUser_setActionListener);

    tolua_endmodule(L);
    return 1;
}
