// The engine's value types: made with new_local or a call of the class (owned and
// collected by Lua), from no arguments or from all their fields; fields are number
// variables.

#include "platform/engine/Geometry.h"
#include "platform/script/EngineBinding.h"
#include "platform/tolua/ToluaBinding.h"

namespace engine {

namespace {

// Makes small engine structs usable as Lua values, with shared constructor and registration
// templates driven by per-type traits. A specialization supplies the script name, the number of
// constructor arguments and a function that builds the struct from the stack; the primary template
// stays undefined, so using a type without one fails to compile. beginValueClass declares a class
// and leaves its table open, bindEngineValues adds members and closes it. Values are pushed as
// copies that Lua owns, and Rect also gets edge queries and hit tests.
template <class T>
struct ValueType;

template <>
struct ValueType<Point> {
    // Used both as the class name in Lua and as the type name in argument checks, so it has to
    // match the strings the other bindings use, such as "const Point".
    static constexpr const char* name = "Point";
    // Must equal the number of stack slots make reads, because newValue tests exactly this many
    // numbers before calling it.
    static constexpr int fields = 2;
    // i is the index of the first number, not of the class table. newValue passes 2, so Point(3,
    // 4) reads its numbers from slots 2 and 3.
    static Point make(lua_State* L, int i) { return Point(tolua_tofloat(L, i, 0), tolua_tofloat(L, i + 1, 0)); }
};

template <>
struct ValueType<Size> {
    static constexpr const char* name = "Size";
    static constexpr int fields = 2;
    static Size make(lua_State* L, int i) { return Size(tolua_tofloat(L, i, 0), tolua_tofloat(L, i + 1, 0)); }
};

template <>
struct ValueType<Rect> {
    static constexpr const char* name = "Rect";
    // A rectangle is built from four plain numbers, not from a Point and a Size.
    static constexpr int fields = 4;
    static Rect make(lua_State* L, int i) {
        return Rect(tolua_tofloat(L, i, 0), tolua_tofloat(L, i + 1, 0), tolua_tofloat(L, i + 2, 0),
                    tolua_tofloat(L, i + 3, 0));
    }
};

template <>
struct ValueType<Color3B> {
    static constexpr const char* name = "Color3B";
    static constexpr int fields = 3;
    static Color3B make(lua_State* L, int i) {
        // Components are read as bytes, whereas Color4F below reads its four as floats.
        return Color3B(tolua_tobyte(L, i, 0), tolua_tobyte(L, i + 1, 0), tolua_tobyte(L, i + 2, 0));
    }
};

template <>
struct ValueType<Color4B> {
    static constexpr const char* name = "Color4B";
    // The fourth number is as mandatory as the rest: Color4B(255, 0, 0) is rejected, with no
    // default filled in.
    static constexpr int fields = 4;
    static Color4B make(lua_State* L, int i) {
        return Color4B(tolua_tobyte(L, i, 0), tolua_tobyte(L, i + 1, 0), tolua_tobyte(L, i + 2, 0),
                       tolua_tobyte(L, i + 3, 0));
    }
};

template <>
struct ValueType<Color4F> {
    static constexpr const char* name = "Color4F";
    static constexpr int fields = 4;
    static Color4F make(lua_State* L, int i) {
        return Color4F(tolua_tofloat(L, i, 0), tolua_tofloat(L, i + 1, 0), tolua_tofloat(L, i + 2, 0),
                       tolua_tofloat(L, i + 3, 0));
    }
};

template <>
struct ValueType<BlendFunc> {
    static constexpr const char* name = "BlendFunc";
    static constexpr int fields = 2;
    // Both values are read as unsigned integers, without a test that they are valid blend factors.
    static BlendFunc make(lua_State* L, int i) { return BlendFunc(tolua_touint(L, i, 0), tolua_touint(L, i + 1, 0)); }
};

// Class:new_local(...), also reached by calling the class.
template <class T>
int newValue(lua_State* L) {
    using Type = ValueType<T>;
    // The checker is kept in a variable because the number of tests depends on the type and on the
    // call, so they cannot be written as one fixed chain.
    ToluaArgs args(L, "new_local");
    args.classTable(Type::name);
    // Index 1 is the class table, so more than one slot means the script gave arguments.
    bool fromFields = lua_gettop(L) > 1;
    if (fromFields)
        for (int i = 0; i < Type::fields; ++i) args.number(2 + i);
    // It is all fields or none. Point:new_local(3, 4) tests slots 2 and 3 and wants nothing at 4;
    // Point:new_local() wants nothing at 2; Point:new_local(3) fails because slot 3 is empty.
    args.end(fromFields ? 2 + Type::fields : 2).check();
    // Either branch yields a temporary that dies with this statement, so Lua has to be given its
    // own copy. The empty form needs T to have a default constructor.
    tolua_pushcopy(L, fromFields ? Type::make(L, 2) : T(), Type::name);
    return 1;
}

// Declares the class and opens it for its members, starting with its constructors.
template <class T>
void beginValueClass(lua_State* L) {
    const char* name = ValueType<T>::name;
    // tolua_collect<T> is the collector that disposes of the copies Lua owns. The
    // reference-counted classes pass nullptr in this place.
    tolua_cclass(L, name, name, "", tolua_collect<T>);
    // The table is still open when this function returns. The caller adds its members and must
    // then call tolua_endmodule.
    tolua_beginmodule(L, name);
    tolua_function(L, "new_local", newValue<T>);
    // Calling the class as Point(3, 4) also puts the class table at index 1, so the same function
    // serves both spellings.
    tolua_function(L, ".call", newValue<T>);
}

// Named arrays are used because a string literal cannot be a template argument, while an array
// with static storage can. The colour classes share the same component names.
constexpr char kX[] = "x", kY[] = "y", kWidth[] = "width", kHeight[] = "height";
constexpr char kR[] = "r", kG[] = "g", kB[] = "b", kA[] = "a";
constexpr char kSrc[] = "src", kDst[] = "dst";

// Rect: its edges and tests.
int rectNumber(lua_State* L, const char* function, float (Rect::*edge)() const) {
    // Checks for a const Rect and returns one float, with the edge chosen by the member pointer.
    ToluaArgs(L, function).self("const Rect").end(2).check();
    lua_pushnumber(L, (tolua_self<Rect>(L, function)->*edge)());
    return 1;
}

int Rect_getMinX(lua_State* L) { return rectNumber(L, "getMinX", &Rect::getMinX); }
int Rect_getMaxX(lua_State* L) { return rectNumber(L, "getMaxX", &Rect::getMaxX); }
int Rect_getMinY(lua_State* L) { return rectNumber(L, "getMinY", &Rect::getMinY); }
int Rect_getMaxY(lua_State* L) { return rectNumber(L, "getMaxY", &Rect::getMaxY); }

int Rect_containsPoint(lua_State* L) {
    ToluaArgs(L, "containsPoint").self("const Rect").object(2, "const Point").end(3).check();
    Rect* self = tolua_self<Rect>(L, "containsPoint");
    // The test result goes out as a Lua boolean, so scripts can use it directly in a condition.
    lua_pushboolean(L, self->containsPoint(*static_cast<Point*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}

int Rect_intersectsRect(lua_State* L) {
    ToluaArgs(L, "intersectsRect").self("const Rect").object(2, "const Rect").end(3).check();
    Rect* self = tolua_self<Rect>(L, "intersectsRect");
    lua_pushboolean(L, self->intersectsRect(*static_cast<Rect*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}

}  // namespace

// Each block is opened by beginValueClass and closed by its own endmodule; members added outside
// such a pair would end up in another table.
void bindEngineValues(lua_State* L) {
    beginValueClass<Point>(L);
    // Member and name are template arguments, so each field gets accessors of its own at compile
    // time and no name lookup happens in C++ at run time.
    tolua_numberfield<&Point::x, kX>(L);
    tolua_numberfield<&Point::y, kY>(L);
    tolua_endmodule(L);

    beginValueClass<Size>(L);
    tolua_numberfield<&Size::width, kWidth>(L);
    tolua_numberfield<&Size::height, kHeight>(L);
    tolua_endmodule(L);

    beginValueClass<Rect>(L);
    // Scripts read a Rect through these edge functions; no number fields are registered for it.
    tolua_function(L, "getMinX", Rect_getMinX);
    tolua_function(L, "getMaxX", Rect_getMaxX);
    tolua_function(L, "getMinY", Rect_getMinY);
    tolua_function(L, "getMaxY", Rect_getMaxY);
    tolua_function(L, "containsPoint", Rect_containsPoint);
    tolua_function(L, "intersectsRect", Rect_intersectsRect);
    tolua_endmodule(L);

    beginValueClass<Color3B>(L);
    tolua_numberfield<&Color3B::r, kR>(L);
    tolua_numberfield<&Color3B::g, kG>(L);
    tolua_numberfield<&Color3B::b, kB>(L);
    tolua_endmodule(L);

    beginValueClass<Color4B>(L);
    tolua_numberfield<&Color4B::r, kR>(L);
    tolua_numberfield<&Color4B::g, kG>(L);
    tolua_numberfield<&Color4B::b, kB>(L);
    tolua_numberfield<&Color4B::a, kA>(L);
    tolua_endmodule(L);

    beginValueClass<Color4F>(L);
    tolua_numberfield<&Color4F::r, kR>(L);
    tolua_numberfield<&Color4F::g, kG>(L);
    tolua_numberfield<&Color4F::b, kB>(L);
    tolua_numberfield<&Color4F::a, kA>(L);
    tolua_endmodule(L);

    beginValueClass<BlendFunc>(L);
    tolua_numberfield<&BlendFunc::src, kSrc>(L);
    tolua_numberfield<&BlendFunc::dst, kDst>(L);
    tolua_endmodule(L);
}

}  // namespace engine
