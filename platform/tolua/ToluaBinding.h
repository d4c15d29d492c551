#pragma once
// Helpers that keep hand-written bindings short and uniform. A bound function tests all
// its arguments first (ToluaArgs), then takes its self (tolua_self), converts, calls and
// pushes. Nothing here owns memory, so a Lua error may unwind past any of it.

#include <cstdint>
#include <new>

#include "platform/tolua/tolua++.h"

// The argument tests of one bound function, in argument order. The first failed test is
// kept for the report.
class ToluaArgs {
public:
    ToluaArgs(lua_State* L, const char* function) : m_L(L), m_function(function) {}

    // Argument 1: an object of type (or of a class derived from it).
    ToluaArgs& self(const char* type) { return object(1, type); }
    // Argument 1: the class table of type (functions called on the class).
    ToluaArgs& classTable(const char* type);
    // An object of type that is not nil (absent passes when optional).
    ToluaArgs& object(int index, const char* type, bool optional = false);
    // An object of type or nil (a pointer argument that may be null).
    ToluaArgs& objectOrNil(int index, const char* type, bool optional = false);
    ToluaArgs& number(int index, bool optional = false);
    ToluaArgs& string(int index, bool optional = false);
    ToluaArgs& boolean(int index, bool optional = false);
    ToluaArgs& table(int index, bool optional = false);
    // A Lua function (what becomes a handler reference).
    ToluaArgs& function(int index);
    // No argument from index on.
    ToluaArgs& end(int index);

    bool ok() const { return m_ok; }
    // Raises "#ferror in function '<function>'." with the failed argument when a test
    // failed.
    void check();
    // For the value assigned to a variable (argument 2 of its setter): raises "#vinvalid
    // type in variable assignment." with the value when a test failed.
    void checkAssignment();

private:
    ToluaArgs& record(bool passed);

    lua_State* m_L;
    const char* m_function;
    tolua_Error m_err{0, 0, nullptr};
    bool m_ok = true;
};

// Raises "invalid 'self' in function '<function>'".
[[noreturn]] void tolua_invalidself(lua_State* L, const char* function);
// Raises "invalid 'self' in accessing variable '<variable>'".
[[noreturn]] void tolua_invalidvariableself(lua_State* L, const char* variable);

// The object argument 1 holds; a dead object raises the invalid-self error.
template <class T>
T* tolua_self(lua_State* L, const char* function) {
    T* self = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    if (!self) tolua_invalidself(L, function);
    return self;
}

template <class T>
T* tolua_variableself(lua_State* L, const char* variable) {
    T* self = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    if (!self) tolua_invalidvariableself(L, variable);
    return self;
}

// Numbers to integers, truncated toward zero and kept inside the type's range (NaN gives
// 0; for unsigned types a negative number gives 0).
int tolua_toint(lua_State* L, int lo, int def);
unsigned int tolua_touint(lua_State* L, int lo, unsigned int def);
uint8_t tolua_tobyte(lua_State* L, int lo, uint8_t def);
// Finite numbers beyond the float range give the largest float of their sign.
float tolua_tofloat(lua_State* L, int lo, float def);

// The number at lo converted for a field of the given type, as the conversions above do;
// doubles as Lua holds them.
inline void tolua_tofield(lua_State* L, int lo, float& field) { field = tolua_tofloat(L, lo, 0); }
inline void tolua_tofield(lua_State* L, int lo, double& field) { field = tolua_tonumber(L, lo, 0); }
inline void tolua_tofield(lua_State* L, int lo, int& field) { field = tolua_toint(L, lo, 0); }
inline void tolua_tofield(lua_State* L, int lo, unsigned int& field) { field = tolua_touint(L, lo, 0); }
inline void tolua_tofield(lua_State* L, int lo, uint8_t& field) { field = tolua_tobyte(L, lo, 0); }

// The class a data member pointer points into.
template <class Member>
struct ToluaMember;
template <class T, class V>
struct ToluaMember<V T::*> {
    using Class = T;
};

// A number field bound as the variable Name: reading gives the number; assigning takes
// only a number, converted for the field's type.
template <auto Field, const char* Name>
int tolua_getnumberfield(lua_State* L) {
    using T = typename ToluaMember<decltype(Field)>::Class;
    lua_pushnumber(L, tolua_variableself<T>(L, Name)->*Field);
    return 1;
}

template <auto Field, const char* Name>
int tolua_setnumberfield(lua_State* L) {
    using T = typename ToluaMember<decltype(Field)>::Class;
    T* self = tolua_variableself<T>(L, Name);
    ToluaArgs(L, Name).number(2).checkAssignment();
    tolua_tofield(L, 2, self->*Field);
    return 0;
}

// Registers the field's variable in the class being bound.
template <auto Field, const char* Name>
void tolua_numberfield(lua_State* L) {
    tolua_variable(L, Name, tolua_getnumberfield<Field, Name>, tolua_setnumberfield<Field, Name>);
}

// The collector of a class whose Lua-owned objects are deleted.
template <class T>
int tolua_collect(lua_State* L) {
    delete static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

// A value handed to Lua as a new object that Lua owns (results returned by value).
template <class T>
void tolua_pushcopy(lua_State* L, const T& value, const char* type) {
    T* copy = new (std::nothrow) T(value);
    if (!copy) luaL_error(L, "not enough memory");
    tolua_pushusertype_and_takeownership(L, copy, type);
}
