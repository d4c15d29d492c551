#include "ui/lua/LuaHtmlCtrl.h"

#include <string>

#include "platform/tolua/ToluaBinding.h"
#include "ui/html/HtmlCtrl.h"

namespace {

constexpr const char* kType = "HtmlCtrl";

// What new_local hands to the collector: the script's reference goes.
int HtmlCtrl_collect(lua_State* L) {
    if (auto* self = static_cast<HtmlCtrl*>(tolua_tousertype(L, 1, nullptr))) self->release();
    return 0;
}

// HtmlCtrl:new(): a node without page (initWithText makes one), held by the script until
// delete.
int HtmlCtrl_new(lua_State* L) {
    ToluaArgs(L, "new").classTable(kType).end(2).check();
    tolua_pushusertype(L, new HtmlCtrl, kType);
    return 1;
}

// HtmlCtrl:new_local(): the same, released when the script's userdata is collected.
int HtmlCtrl_new_local(lua_State* L) {
    ToluaArgs(L, "new_local").classTable(kType).end(2).check();
    tolua_pushusertype(L, new HtmlCtrl, kType);
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

// ctrl:delete(): the script's reference goes (a node the scene still holds lives on).
int HtmlCtrl_delete(lua_State* L) {
    ToluaArgs(L, "delete").self(kType).end(2).check();
    auto* self = tolua_self<HtmlCtrl>(L, "delete");
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, self);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    self->release();
    return 0;
}

// HtmlCtrl:create(text)
int HtmlCtrl_create(lua_State* L) {
    ToluaArgs(L, "create").classTable(kType).string(2).end(3).check();
    std::string text = tolua_tocppstring(L, 2, "");
    tolua_pushusertype(L, HtmlCtrl::create(text.c_str()), kType);
    return 1;
}

// ctrl:initWithText(text) -> boolean
int HtmlCtrl_initWithText(lua_State* L) {
    ToluaArgs(L, "initWithText").self(kType).string(2).end(3).check();
    auto* self = tolua_self<HtmlCtrl>(L, "initWithText");
    std::string text = tolua_tocppstring(L, 2, "");
    bool ok = self->initWithText(text.c_str());
    lua_pushboolean(L, ok);
    return 1;
}

int get_AutoBreak(lua_State* L) {
    lua_pushboolean(L, tolua_variableself<HtmlCtrl>(L, "AutoBreak")->getAutoBreak());
    return 1;
}

int set_AutoBreak(lua_State* L) {
    auto* self = tolua_variableself<HtmlCtrl>(L, "AutoBreak");
    ToluaArgs(L, "AutoBreak").boolean(2).checkAssignment();
    self->setAutoBreak(tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int get_Text(lua_State* L) {
    tolua_pushcppstring(L, tolua_variableself<HtmlCtrl>(L, "Text")->getText());
    return 1;
}

// Writing Text parses and lays out; the markup's lua tags may run script functions, so
// the value is read first.
int set_Text(lua_State* L) {
    auto* self = tolua_variableself<HtmlCtrl>(L, "Text");
    ToluaArgs(L, "Text").string(2).checkAssignment();
    std::string text = tolua_tocppstring(L, 2, "");
    self->setText(text);
    return 0;
}

int get_Width(lua_State* L) {
    lua_pushnumber(L, tolua_variableself<HtmlCtrl>(L, "Width")->getWidth());
    return 1;
}

int get_Height(lua_State* L) {
    lua_pushnumber(L, tolua_variableself<HtmlCtrl>(L, "Height")->getHeight());
    return 1;
}

}  // namespace

int tolua_HtmlCtrl_open(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, kType, kType, "NodeRGBA", HtmlCtrl_collect);
    tolua_beginmodule(L, kType);
    tolua_function(L, "new", HtmlCtrl_new);
    tolua_function(L, "new_local", HtmlCtrl_new_local);
    tolua_function(L, "delete", HtmlCtrl_delete);
    tolua_function(L, "create", HtmlCtrl_create);
    tolua_function(L, "initWithText", HtmlCtrl_initWithText);
    tolua_variable(L, "AutoBreak", get_AutoBreak, set_AutoBreak);
    tolua_variable(L, "Text", get_Text, set_Text);
    tolua_variable(L, "Width", get_Width, nullptr);
    tolua_variable(L, "Height", get_Height, nullptr);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
