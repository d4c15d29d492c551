// EditBoxLayer:create(), registerOnEditBoxReturn(function).

#include "Classes/tolua_fix.h"
#include "platform/tolua/ToluaBinding.h"
#include "ui/lua/LuaWidgets.h"
#include "ui/widgets/EditBoxLayer.h"

namespace {

constexpr const char* kType = "EditBoxLayer";

int EditBoxLayer_create(lua_State* L) {
    ToluaArgs(L, "create").classTable(kType).end(2).check();
    // The layer comes from its own create function and has no Lua collector, so the script's
    // userdata does not own it.
    tolua_pushusertype(L, EditBoxLayer::create(), kType);
    return 1;
}

int EditBoxLayer_registerOnEditBoxReturn(lua_State* L) {
    ToluaArgs(L, "registerOnEditBoxReturn").self(kType).function(2).end(3).check();
    auto* self = tolua_self<EditBoxLayer>(L, "registerOnEditBoxReturn");
    // The function is turned into an integer reference that keeps it from being collected while
    // the layer holds it. The reference is taken last, after the argument check and the lookup of
    // self, so an error in either leaves none behind.
    self->registerOnEditBoxReturn(toluafix_ref_function(L, 2, 0));
    return 0;
}

}  // namespace

int tolua_EditBoxLayer_open(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, kType, kType, "Layer", nullptr);
    tolua_beginmodule(L, kType);
    tolua_function(L, "create", EditBoxLayer_create);
    tolua_function(L, "registerOnEditBoxReturn", EditBoxLayer_registerOnEditBoxReturn);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
