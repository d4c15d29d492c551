// The value classes of the DBones module: DBPoint {x, y} of floats and DBRectangle {x, y,
// width, height} of integers (numbers written to them are truncated toward zero), and
// the classes without functions that only name runtime types for scripts: _Object, the
// display objects' common type, and DBArmatureData.
//
// new gives a value owned by nobody (there is no delete); new_local and the class call
// give one Lua owns and frees when it is collected.

#include "Classes/LuaDBonesSupport.h"
#include "platform/dbones/Geometry.h"

using dbones::Point;
using dbones::Rectangle;

namespace luadbones {

namespace {

// A new value for Lua, owned by nobody or (luaOwned) by Lua; null raises the memory error.
void pushNew(lua_State* L, void* value, const char* type, bool luaOwned) {
    if (!value) luaL_error(L, "not enough memory");
    tolua_pushusertype(L, value, type);
    if (luaOwned) tolua_register_gc(L, lua_gettop(L));
}

// new(x, y), registered first: tried after the form without arguments.
int pointWithCoordinates(lua_State* L, const char* function, bool luaOwned) {
    ToluaArgs(L, function).classTable(kPoint).number(2).number(3).end(4).check();
    pushNew(L, new (std::nothrow) Point(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 3, 0)), kPoint, luaOwned);
    return 1;
}

int pointAtOrigin(lua_State* L, const char* function, bool luaOwned, lua_CFunction next) {
    ToluaArgs args(L, function);
    if (!args.classTable(kPoint).end(2).ok()) return next(L);
    pushNew(L, new (std::nothrow) Point, kPoint, luaOwned);
    return 1;
}

int DBPoint_new00(lua_State* L) { return pointWithCoordinates(L, "new", false); }
int DBPoint_new01(lua_State* L) { return pointAtOrigin(L, "new", false, DBPoint_new00); }
int DBPoint_new00_local(lua_State* L) { return pointWithCoordinates(L, "new_local", true); }
int DBPoint_new01_local(lua_State* L) { return pointAtOrigin(L, "new_local", true, DBPoint_new00_local); }

int newRectangle(lua_State* L, const char* function, bool luaOwned) {
    ToluaArgs(L, function).classTable(kRectangle).end(2).check();
    pushNew(L, new (std::nothrow) Rectangle, kRectangle, luaOwned);
    return 1;
}

int DBRectangle_new00(lua_State* L) { return newRectangle(L, "new", false); }
int DBRectangle_new00_local(lua_State* L) { return newRectangle(L, "new_local", true); }

// The variables' names.
constexpr char kX[] = "x", kY[] = "y", kWidth[] = "width", kHeight[] = "height";

}  // namespace

void bindObject(lua_State* L) { tolua_cclass(L, kObject, kObject, "", nullptr); }

void bindPoint(lua_State* L) {
    tolua_cclass(L, kPoint, kPoint, "", tolua_collect<Point>);
    tolua_beginmodule(L, kPoint);
    tolua_function(L, "new", DBPoint_new00);
    tolua_function(L, "new_local", DBPoint_new00_local);
    tolua_function(L, ".call", DBPoint_new00_local);
    tolua_function(L, "new", DBPoint_new01);
    tolua_function(L, "new_local", DBPoint_new01_local);
    tolua_function(L, ".call", DBPoint_new01_local);
    tolua_numberfield<&Point::x, kX>(L);
    tolua_numberfield<&Point::y, kY>(L);
    tolua_endmodule(L);
}

void bindRectangle(lua_State* L) {
    tolua_cclass(L, kRectangle, kRectangle, "", tolua_collect<Rectangle>);
    tolua_beginmodule(L, kRectangle);
    tolua_function(L, "new", DBRectangle_new00);
    tolua_function(L, "new_local", DBRectangle_new00_local);
    tolua_function(L, ".call", DBRectangle_new00_local);
    tolua_numberfield<&Rectangle::x, kX>(L);
    tolua_numberfield<&Rectangle::y, kY>(L);
    tolua_numberfield<&Rectangle::width, kWidth>(L);
    tolua_numberfield<&Rectangle::height, kHeight>(L);
    tolua_endmodule(L);
}

void bindArmatureData(lua_State* L) { tolua_cclass(L, kArmatureData, kArmatureData, "", nullptr); }

}  // namespace luadbones
