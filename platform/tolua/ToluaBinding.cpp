/*
 * Implements the chained argument tests a binding runs first and the number conversions it uses
 * afterwards. Once a test has failed, the later ones do nothing, so m_err describes the first
 * failure until check or checkAssignment raises it. The conversions raise no error for a wrong
 * type, as lua_tonumber reads a non-number as 0, which is why the tests have to come before them.
 */
#include "platform/tolua/ToluaBinding.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

// Overwrites m_ok instead of combining it with the old value. The first failure survives only
// because the tests return early when m_ok is false, so a new test needs the same guard.
ToluaArgs& ToluaArgs::record(bool passed) {
    m_ok = passed;
    return *this;
}

ToluaArgs& ToluaArgs::classTable(const char* type) {
    if (!m_ok) return *this;
    return record(tolua_isusertable(m_L, 1, type, 0, &m_err));
}

ToluaArgs& ToluaArgs::object(int index, const char* type, bool optional) {
    if (!m_ok) return *this;
    if (optional && lua_type(m_L, index) == LUA_TNONE) return *this;
    // The nil test comes first because tolua_isusertype accepts nil. For nil it also fills m_err,
    // so the report says '[not nil]' was expected.
    return record(!tolua_isvaluenil(m_L, index, &m_err) && tolua_isusertype(m_L, index, type, 0, &m_err));
}

ToluaArgs& ToluaArgs::objectOrNil(int index, const char* type, bool optional) {
    if (!m_ok) return *this;
    return record(tolua_isusertype(m_L, index, type, optional, &m_err));
}

ToluaArgs& ToluaArgs::number(int index, bool optional) {
    if (!m_ok) return *this;
    return record(tolua_isnumber(m_L, index, optional, &m_err));
}

ToluaArgs& ToluaArgs::string(int index, bool optional) {
    if (!m_ok) return *this;
    return record(tolua_isstring(m_L, index, optional, &m_err));
}

ToluaArgs& ToluaArgs::boolean(int index, bool optional) {
    if (!m_ok) return *this;
    return record(tolua_isboolean(m_L, index, optional, &m_err));
}

ToluaArgs& ToluaArgs::table(int index, bool optional) {
    if (!m_ok) return *this;
    return record(tolua_istable(m_L, index, optional, &m_err));
}

ToluaArgs& ToluaArgs::function(int index) {
    if (!m_ok) return *this;
    if (lua_isfunction(m_L, index)) return *this;
    m_err = tolua_Error{index, 0, "[not function]"};
    return record(false);
}

ToluaArgs& ToluaArgs::end(int index) {
    if (!m_ok) return *this;
    return record(tolua_isnoobj(m_L, index, &m_err));
}

void ToluaArgs::check() {
    if (m_ok) return;
    // A fixed array needs no destructor, so nothing is lost when the Lua error jumps out of this
    // frame; a long function name is cut to fit.
    char message[200];
    std::snprintf(message, sizeof message, "#ferror in function '%s'.", m_function);
    tolua_error(m_L, message, &m_err);
}

void ToluaArgs::checkAssignment() {
    if (m_ok) return;
    tolua_error(m_L, "#vinvalid type in variable assignment.", &m_err);
}

void tolua_invalidself(lua_State* L, const char* function) {
    luaL_error(L, "invalid 'self' in function '%s'", function);
    __builtin_unreachable();
}

void tolua_invalidvariableself(lua_State* L, const char* variable) {
    luaL_error(L, "invalid 'self' in accessing variable '%s'", variable);
    __builtin_unreachable();
}

namespace {

// Truncates toward zero into [low, high]; NaN gives 0.
double clampTruncated(double n, double low, double high) {
    // NaN would pass both range comparisons and reach the caller's integer cast, which is
    // undefined for it. For a byte, 300 gives 255, -5 gives 0 and 7.9 gives 7.
    if (std::isnan(n)) return 0;
    n = std::trunc(n);
    if (n < low) return low;
    if (n > high) return high;
    return n;
}

}  // namespace

int tolua_toint(lua_State* L, int lo, int def) {
    // Only an absent argument takes the default; an explicit nil is read as 0.
    if (lua_type(L, lo) == LUA_TNONE) return def;
    return static_cast<int>(clampTruncated(lua_tonumber(L, lo), -2147483648.0, 2147483647.0));
}

unsigned int tolua_touint(lua_State* L, int lo, unsigned int def) {
    if (lua_type(L, lo) == LUA_TNONE) return def;
    return static_cast<unsigned int>(clampTruncated(lua_tonumber(L, lo), 0, 4294967295.0));
}

uint8_t tolua_tobyte(lua_State* L, int lo, uint8_t def) {
    if (lua_type(L, lo) == LUA_TNONE) return def;
    return static_cast<uint8_t>(clampTruncated(lua_tonumber(L, lo), 0, 255));
}

float tolua_tofloat(lua_State* L, int lo, float def) {
    if (lua_type(L, lo) == LUA_TNONE) return def;
    double n = lua_tonumber(L, lo);
    // Finite numbers beyond the float range would convert with undefined behaviour.
    if (n > FLT_MAX && n <= DBL_MAX) return FLT_MAX;
    if (n < -FLT_MAX && n >= -DBL_MAX) return -FLT_MAX;
    return static_cast<float>(n);
}
