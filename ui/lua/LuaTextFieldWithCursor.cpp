// TextFieldWithCursor:create(), setMaxChar(n), getMaxChar(),
// registerOnCharEventHandler(function), unregisterOnCharEventHandler(), and the
// variables CursorColor (a Color4B) and CursorWidth (a number), read and written.

#include "Classes/tolua_fix.h"
#include "platform/tolua/ToluaBinding.h"
#include "ui/lua/LuaWidgets.h"
#include "ui/widgets/TextFieldWithCursor.h"

namespace {

constexpr const char* kType = "TextFieldWithCursor";

int TextFieldWithCursor_create(lua_State* L) {
    ToluaArgs(L, "create").classTable(kType).end(2).check();
    // The field comes from its own create function; the userdata only points at it, since the
    // class is registered without a collector.
    tolua_pushusertype(L, TextFieldWithCursor::create(), kType);
    return 1;
}

int TextFieldWithCursor_setMaxChar(lua_State* L) {
    ToluaArgs(L, "setMaxChar").self(kType).number(2).end(3).check();
    // Lua numbers are floating point here, while the limit is handed over as an int.
    tolua_self<TextFieldWithCursor>(L, "setMaxChar")->setMaxChar(tolua_toint(L, 2, 0));
    return 0;
}

int TextFieldWithCursor_getMaxChar(lua_State* L) {
    ToluaArgs(L, "getMaxChar").self("const TextFieldWithCursor").end(2).check();
    lua_pushnumber(L, tolua_self<TextFieldWithCursor>(L, "getMaxChar")->getMaxChar());
    return 1;
}

// The function becomes an integer reference that keeps it alive for as long as it is registered.
// It is taken only after the argument check and the lookup of self have passed, so a bad call
// leaves no reference behind.
int TextFieldWithCursor_registerOnCharEventHandler(lua_State* L) {
    ToluaArgs(L, "registerOnCharEventHandler").self(kType).function(2).end(3).check();
    auto* self = tolua_self<TextFieldWithCursor>(L, "registerOnCharEventHandler");
    self->registerOnCharEventHandler(toluafix_ref_function(L, 2, 0));
    return 0;
}

// Takes no function: the field holds one handler, and this drops whichever is registered.
int TextFieldWithCursor_unregisterOnCharEventHandler(lua_State* L) {
    ToluaArgs(L, "unregisterOnCharEventHandler").self(kType).end(2).check();
    tolua_self<TextFieldWithCursor>(L, "unregisterOnCharEventHandler")->unregisterOnCharEventHandler();
    return 0;
}

int get_CursorColor(lua_State* L) {
    // The script gets a copy of the colour. Changing a component of the copy does not reach the
    // cursor; the script has to assign a whole Color4B to CursorColor again.
    tolua_pushcopy(L, tolua_variableself<TextFieldWithCursor>(L, "CursorColor")->getCursorColor(), "Color4B");
    return 1;
}

// For a variable's setter the object is at stack index 1 and the assigned value at index 2, the
// same places a method's self and first argument take.
int set_CursorColor(lua_State* L) {
    auto* self = tolua_variableself<TextFieldWithCursor>(L, "CursorColor");
    tolua_Error err;
    if (!tolua_isusertype(L, 2, "const Color4B", 0, &err) || lua_isnil(L, 2))
        tolua_error(L, "#vinvalid type in variable assignment.", &err);
    self->setCursorColor(*static_cast<engine::Color4B*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}

int get_CursorWidth(lua_State* L) {
    lua_pushnumber(L, tolua_variableself<TextFieldWithCursor>(L, "CursorWidth")->getCursorWidth());
    return 1;
}

int set_CursorWidth(lua_State* L) {
    auto* self = tolua_variableself<TextFieldWithCursor>(L, "CursorWidth");
    // Uses checkAssignment instead of check, because this is the assignment field.CursorWidth = n
    // and not a call with an argument list to close.
    ToluaArgs(L, "CursorWidth").number(2).checkAssignment();
    self->setCursorWidth(tolua_toint(L, 2, 0));
    return 0;
}

}  // namespace

int tolua_TextFieldWithCursor_open(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // The base "TextFieldTTF" makes that class's functions available on the new one.
    tolua_cclass(L, kType, kType, "TextFieldTTF", nullptr);
    tolua_beginmodule(L, kType);
    tolua_function(L, "create", TextFieldWithCursor_create);
    tolua_function(L, "setMaxChar", TextFieldWithCursor_setMaxChar);
    tolua_function(L, "getMaxChar", TextFieldWithCursor_getMaxChar);
    tolua_function(L, "registerOnCharEventHandler", TextFieldWithCursor_registerOnCharEventHandler);
    tolua_function(L, "unregisterOnCharEventHandler", TextFieldWithCursor_unregisterOnCharEventHandler);
    // Variables are registered with a getter and a setter, so scripts use them as plain fields,
    // without a call.
    tolua_variable(L, "CursorColor", get_CursorColor, set_CursorColor);
    tolua_variable(L, "CursorWidth", get_CursorWidth, set_CursorWidth);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
