// The class ASValue of the module "swf": the player's script value, made by scripts. A
// value made with new_local (or by calling the class) is collected with its userdata; one
// made with new belongs to the script until the Lua state closes. Whatever object a
// value holds is pinned while the value holds it, its text is its own, and once the
// object's player ends the value reads as undefined.

#include <cmath>
#include <limits>

#include "swf/core/ASObject.h"
#include "swf/core/ASProperty.h"
#include "swf/core/ASValue.h"
#include "swf/core/Finite.h"
#include "swf/core/String.h"
#include "swf/host/LuaSwfSupport.h"
#include "swf/vm/ASFunction.h"

namespace swf {
namespace luaswf {

namespace {

// Runs when Lua collects the userdata of a value made with new_local or by a call. A userdata that
// reads null has nothing left to free. The pins are let go before the delete, because releaseValue
// has to read the content to know what was held.
int collectValue(lua_State* L) {
    auto* value = static_cast<ASValue*>(tolua_tousertype(L, 1, nullptr));
    if (!value) return 0;
    releaseValue(*value);
    delete value;
    return 0;
}

// Hands a new value to Lua: owned by the script (new) or collected (new_local, a call).
template <bool ScriptOwned>
int pushNewValue(lua_State* L, ASValue* value) {
    // The content is held before Lua gets the value; the matching releaseValue is in collectValue
    // or in the release function below, depending on who owns the value.
    holdValue(*value);
    if (ScriptOwned) {
        tolua_pushusertype(L, value, kASValue);
        // ownNew would not do here: it only deletes, while a value must also give back its pins
        // first.
        ownObject(L, value, [](void* owned) {
            auto* ownedValue = static_cast<ASValue*>(owned);
            releaseValue(*ownedValue);
            delete ownedValue;
        });
    } else {
        tolua_pushusertype_and_takeownership(L, value, kASValue);
    }
    return 1;
}

// The name shown in error messages. A value made by calling the class also reports itself as
// new_local, since it shares that instantiation.
template <bool ScriptOwned>
constexpr const char* constructorName() {
    return ScriptOwned ? "new" : "new_local";
}

// The constructors, last tried first. The float and int forms that follow the double one
// in the binding are left out: no Lua number ever reaches them.
template <bool ScriptOwned>
int newUndefined(lua_State* L) {
    // The end of the chain: the other forms test with ok() and pass on, this one uses check().
    // Arguments that fit no form therefore raise their error here, worded for a call without
    // arguments.
    ToluaArgs(L, constructorName<ScriptOwned>()).classTable(kASValue).end(2).check();
    return pushNewValue<ScriptOwned>(L, new ASValue());
}

// The source is read through valueArg, so copying a value whose object's player ended gives an
// undefined one. The copy gets holds of its own in pushNewValue and does not depend on the source
// staying alive.
template <bool ScriptOwned>
int newCopy(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    if (!args.classTable(kASValue).object(2, "const ASValue").end(3).ok()) return newUndefined<ScriptOwned>(L);
    return pushNewValue<ScriptOwned>(L, new ASValue(*valueArg(L, 2)));
}

// A Lua number does not get this far, even though Lua could convert it to text: newNumber is tried
// earlier and takes it.
template <bool ScriptOwned>
int newString(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    if (!args.classTable(kASValue).string(2).end(3).ok()) return newCopy<ScriptOwned>(L);
    return pushNewValue<ScriptOwned>(L, new ASValue(tolua_tostring(L, 2, "")));
}

template <bool ScriptOwned>
int newWideString(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    if (!args.classTable(kASValue).objectOrNil(2, "const wchar_t").end(3).ok()) return newString<ScriptOwned>(L);
    return pushNewValue<ScriptOwned>(L, new ASValue(arg<const wchar_t>(L, 2)));
}

// The comparison with 0 makes a real bool of the int that tolua_toboolean returns, so the
// constructor is picked for a bool and not for a number.
template <bool ScriptOwned>
int newBoolean(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    if (!args.classTable(kASValue).boolean(2).end(3).ok()) return newWideString<ScriptOwned>(L);
    return pushNewValue<ScriptOwned>(L, new ASValue(tolua_toboolean(L, 2, 0) != 0));
}

template <bool ScriptOwned>
int newNumber(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    if (!args.classTable(kASValue).number(2).end(3).ok()) return newBoolean<ScriptOwned>(L);
    return pushNewValue<ScriptOwned>(L, new ASValue(static_cast<double>(tolua_tonumber(L, 2, 0))));
}

// The head of the constructor chain, taken only for exactly two values. ASValue:new(5) fails here
// and is taken by newNumber; ASValue:new(v) with another value falls through number, boolean, wide
// string and string down to newCopy.
template <bool ScriptOwned>
int newProperty(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    if (!args.classTable(kASValue).object(2, "const ASValue").object(3, "const ASValue").end(4).ok())
        return newNumber<ScriptOwned>(L);
    return pushNewValue<ScriptOwned>(L, new ASValue(new ASProperty(*valueArg(L, 2), *valueArg(L, 3))));
}

// The value of a method without arguments.
ASValue* self(lua_State* L, const char* function, bool isConst = true) {
    // isConst only chooses the type name that the check demands: methods that read accept a const
    // value, while setNan, setUndefined and setNull pass false so that a const one is refused.
    return liveValue(checkedSelf<ASValue>(L, isConst ? "const ASValue" : "ASValue", function));
}

// A method of one argument of a kind that ToluaArgs tests.
ASValue* selfWith(lua_State* L, const char* function, ToluaArgs& (ToluaArgs::*test)(int, bool)) {
    ToluaArgs args(L, function);
    // Not const, because the methods that come through here change the value. The false given to
    // the test below makes argument 2 required.
    args.self("ASValue");
    (args.*test)(2, false);
    args.end(3).check();
    return valueSelf(L, function);
}

// toString may build its result in text, so text has to outlive the push; lua_pushstring then
// makes Lua's own copy, up to the first zero byte.
int toCStr(lua_State* L) {
    ASValue* value = self(L, "toCStr");
    String text;
    lua_pushstring(L, value->toString(text).c_str());
    return 1;
}

int toNumber(lua_State* L) {
    lua_pushnumber(L, self(L, "toNumber")->toNumber());
    return 1;
}

// A plain cast to int would be undefined for NaN and for numbers outside the int range, hence
// truncate_to_int.
int toInt(lua_State* L) {
    lua_pushnumber(L, truncate_to_int(self(L, "toInt")->toNumber()));
    return 1;
}

// Gives the number as a float would hold it. 1e39 comes back as the largest float, about
// 3.4028e38, and -1e39 as its negative; infinities and NaN skip the limit and go through the cast.
int toFloat(lua_State* L) {
    const double n = self(L, "toFloat")->toNumber();
    const double largest = std::numeric_limits<float>::max();
    // Finite numbers beyond the float range convert with undefined behaviour.
    lua_pushnumber(L, std::isfinite(n) && std::fabs(n) > largest ? std::copysign(largest, n) : static_cast<float>(n));
    return 1;
}

int toBool(lua_State* L) {
    lua_pushboolean(L, self(L, "toBool")->toBool());
    return 1;
}

int setString(lua_State* L) {
    ASValue* value = selfWith(L, "setString", &ToluaArgs::string);
    // The pointer belongs to the Lua string at index 2, which stays on the stack for the whole
    // call; holdValue then gives the value its own text.
    const char* text = tolua_tostring(L, 2, "");
    changeValue(value, [&] { value->setString(text); });
    return 0;
}

int setDouble(lua_State* L) {
    ASValue* value = selfWith(L, "setDouble", &ToluaArgs::number);
    const double n = tolua_tonumber(L, 2, 0);
    changeValue(value, [&] { value->setDouble(n); });
    return 0;
}

int setBool(lua_State* L) {
    ASValue* value = selfWith(L, "setBool", &ToluaArgs::boolean);
    const bool b = tolua_toboolean(L, 2, 0) != 0;
    changeValue(value, [&] { value->setBool(b); });
    return 0;
}

// Differs from setDouble only in the conversion of the argument: the int is stored as a double
// too.
int setInt(lua_State* L) {
    ASValue* value = selfWith(L, "setInt", &ToluaArgs::number);
    const int n = tolua_toint(L, 2, 0);
    changeValue(value, [&] { value->setDouble(n); });
    return 0;
}

int setNan(lua_State* L) {
    ASValue* value = self(L, "setNan", false);
    changeValue(value, [&] { value->setDouble(std::numeric_limits<double>::quiet_NaN()); });
    return 0;
}

int setUndefined(lua_State* L) {
    ASValue* value = self(L, "setUndefined", false);
    changeValue(value, [&] { value->dropRefs(); });
    return 0;
}

// Null is kept as an object value with no object in it, which is why this goes through setObject
// and not through dropRefs as setUndefined does.
int setNull(lua_State* L) {
    ASValue* value = self(L, "setNull", false);
    changeValue(value, [&] { value->setObject(nullptr); });
    return 0;
}

int setProperty(lua_State* L) {
    ToluaArgs(L, "setProperty").self("const ASValue").object(2, "const ASValue").end(3).check();
    ASValue* value = valueSelf(L, "setProperty");
    // No changeValue here: the argument goes to the property that the value holds, and the value
    // itself keeps its content.
    value->setProperty(*valueArg(L, 2));
    return 0;
}

// getProperty(this, out): the getter with that this value.
int getPropertyWithThis(lua_State* L) {
    ToluaArgs(L, "getProperty").self("const ASValue").object(2, "const ASValue").object(3, "ASValue").end(4).check();
    ASValue* value = valueSelf(L, "getProperty");
    // Copied because a script may pass the same value as this and as out. The change below lets go
    // of out and overwrites it, and the getter must still see the this it was given.
    const ASValue thisValue(*valueArg(L, 2));
    ASValue* out = valueArg(L, 3);
    changeValue(out, [&] { value->getProperty(thisValue, out); });
    return 0;
}

// getProperty(out), registered after the other and tried first: the getter on the
// property's own bound object.
int getPropertyOwn(lua_State* L) {
    ToluaArgs args(L, "getProperty");
    // With two values after self, end(3) fails and the other form is tried. That form uses
    // check(), so a wrong call raises an error that speaks of its arguments.
    if (!args.self("const ASValue").object(2, "ASValue").end(3).ok()) return getPropertyWithThis(L);
    ASValue* value = valueSelf(L, "getProperty");
    ASValue* out = valueArg(L, 2);
    changeValue(out, [&] { value->getProperty(out); });
    return 0;
}

// The shifts use the low 8 bits of the count; from 32 on every bit has left.
enum class Shift { Left, Arithmetic, Logical };

// The result replaces the value's content, always as a signed 32-bit number. From -8 and a count
// of 1, shl gives -16, asr gives -4 and lsr gives 0, since the logical shift takes negative
// numbers as 0.
int shift(lua_State* L, const char* function, Shift kind) {
    ASValue* value = selfWith(L, function, &ToluaArgs::number);
    // A count of 257 shifts by 1, and -1 becomes 255, which is past the last bit.
    const unsigned count = static_cast<unsigned>(tolua_toint(L, 2, 0)) & 0xff;
    const double n = value->toNumber();
    int32_t result = 0;
    switch (kind) {
        case Shift::Left: {
            // Shifted as unsigned, so that bits may move into the sign: 1 shifted by 31 gives
            // -2147483648.
            const uint32_t bits = static_cast<uint32_t>(truncate_to_int(n));
            result = count < 32 ? static_cast<int32_t>(bits << count) : 0;
            break;
        }
        case Shift::Arithmetic: {
            const int32_t bits = truncate_to_int(n);
            // C++ leaves shifts by 32 or more undefined, so the outcome is spelled out: only
            // copies of the sign bit remain, -1 or 0.
            result = count < 32 ? bits >> count : (bits < 0 ? -1 : 0);
            break;
        }
        case Shift::Logical: {
            // The cast to uint32_t is defined only within its range: NaN and negative numbers
            // become 0, larger ones 4294967295.
            const double clamped = std::isnan(n) ? 0 : std::fmin(std::fmax(std::trunc(n), 0.0), 4294967295.0);
            const uint32_t bits = static_cast<uint32_t>(clamped);
            // The unsigned result is then read as signed: 4294967295 gives -1 with a count of 0,
            // but 2147483647 with a count of 1.
            result = count < 32 ? static_cast<int32_t>(bits >> count) : 0;
            break;
        }
    }
    changeValue(value, [&] { value->setDouble(result); });
    return 0;
}

int shl(lua_State* L) { return shift(L, "shl", Shift::Left); }
int asr(lua_State* L) { return shift(L, "asr", Shift::Arithmetic); }
int lsr(lua_State* L) { return shift(L, "lsr", Shift::Logical); }

int isFunction(lua_State* L) {
    lua_pushboolean(L, self(L, "isFunction")->isFunction());
    return 1;
}

int isBool(lua_State* L) {
    lua_pushboolean(L, self(L, "isBool")->isBool());
    return 1;
}

int isString(lua_State* L) {
    lua_pushboolean(L, self(L, "isString")->isString());
    return 1;
}

// NaN does not count as a number for scripts, so a value is no longer one after setNan. The type
// is tested first, so values of other types are not converted.
int isNumber(lua_State* L) {
    ASValue* value = self(L, "isNumber");
    lua_pushboolean(L, value->isNumber() && !std::isnan(value->toNumber()));
    return 1;
}

int isObject(lua_State* L) {
    lua_pushboolean(L, self(L, "isObject")->isObject());
    return 1;
}

int isProperty(lua_State* L) {
    lua_pushboolean(L, self(L, "isProperty")->isProperty());
    return 1;
}

int isNull(lua_State* L) {
    lua_pushboolean(L, self(L, "isNull")->isNull());
    return 1;
}

// Also true for a value whose object went with its player, because self passes it through
// liveValue before the test; isObject sees the same change.
int isUndefined(lua_State* L) {
    lua_pushboolean(L, self(L, "isUndefined")->isUndefined());
    return 1;
}

int typeOf(lua_State* L) {
    lua_pushstring(L, self(L, "_typeof")->_typeof());
    return 1;
}

// The class may be nil, which reaches ASValue as a null pointer.
int isInstanceOf(lua_State* L) {
    ToluaArgs(L, "isInstanceOf").self("const ASValue").objectOrNil(2, "const ASFunction").end(3).check();
    ASValue* value = valueSelf(L, "isInstanceOf");
    lua_pushboolean(L, value->isInstanceOf(arg<ASFunction>(L, 2)));
    return 1;
}

int getMember(lua_State* L) {
    ToluaArgs(L, "getMember").self("const ASValue").string(2).object(3, "ASValue").end(4).check();
    ASValue* value = valueSelf(L, "getMember");
    const String name(tolua_tostring(L, 2, ""));
    ASValue* out = valueArg(L, 3);
    bool found = false;
    // The result comes out through found, as changeValue returns nothing. Even when no member is
    // found, out is released and held again, which keeps its pins balanced.
    changeValue(out, [&] { found = value->getMember(name, out); });
    lua_pushboolean(L, found);
    return 1;
}

int getMemberAt(lua_State* L) {
    ToluaArgs(L, "getMemberAt").self("const ASValue").number(2).string(3).object(4, "ASValue").end(5).check();
    ASValue* value = valueSelf(L, "getMemberAt");
    const int index = tolua_toint(L, 2, 0);
    const String name(tolua_tostring(L, 3, ""));
    ASValue* out = valueArg(L, 4);
    bool found = false;
    changeValue(out, [&] { found = value->getMemberAt(index, name, out); });
    lua_pushboolean(L, found);
    // The second result is the name as the script passed it, following tolua++, which returns
    // arguments taken by reference; setMember does the same.
    lua_pushstring(L, name.c_str());
    return 2;
}

int setMember(lua_State* L) {
    ToluaArgs(L, "setMember").self("ASValue").string(2).object(3, "const ASValue").end(4).check();
    ASValue* value = valueSelf(L, "setMember");
    const String name(tolua_tostring(L, 2, ""));
    // The member is set from a copy, so a change to the script's own value during the call cannot
    // alter what is being stored.
    const ASValue member(*valueArg(L, 3));
    lua_pushboolean(L, value->setMember(name, member));
    lua_pushstring(L, name.c_str());
    return 2;
}

// set is the state of the flag that answers true. DONT_ENUM is a negative flag, so isEnum passes
// false and is true when the bit is clear; the other two are true when theirs is set.
int flagTest(lua_State* L, const char* function, uint8_t flag, bool set) {
    const bool has = (self(L, function)->getFlags() & flag) != 0;
    lua_pushboolean(L, has == set);
    return 1;
}

int isEnum(lua_State* L) { return flagTest(L, "isEnum", ASValue::DONT_ENUM, false); }
int isReadOnly(lua_State* L) { return flagTest(L, "isReadOnly", ASValue::READ_ONLY, true); }
int isProtected(lua_State* L) { return flagTest(L, "isProtected", ASValue::DONT_DELETE, true); }

int getFlags(lua_State* L) {
    lua_pushnumber(L, self(L, "getFlags")->getFlags());
    return 1;
}

int setFlags(lua_State* L) {
    ASValue* value = selfWith(L, "setFlags", &ToluaArgs::number);
    // Flags hold no object or text, so no changeValue is needed.
    value->setFlags(tolua_tobyte(L, 2, 0));
    return 0;
}

}  // namespace

void bindASValue(lua_State* L) {
    tolua_cclass(L, "ASValue", kASValue, "", collectValue);
    tolua_beginmodule(L, "ASValue");
    // Only the head of the constructor chain is registered; naming a later form here would cut off
    // those tried before it. The same goes for getPropertyOwn below.
    tolua_function(L, "new", newProperty<true>);
    tolua_function(L, "new_local", newProperty<false>);
    tolua_function(L, ".call", newProperty<false>);
    tolua_function(L, "toCStr", toCStr);
    tolua_function(L, "toNumber", toNumber);
    tolua_function(L, "toInt", toInt);
    tolua_function(L, "toFloat", toFloat);
    tolua_function(L, "toBool", toBool);
    tolua_function(L, "setString", setString);
    tolua_function(L, "setDouble", setDouble);
    tolua_function(L, "setBool", setBool);
    tolua_function(L, "setInt", setInt);
    tolua_function(L, "setNan", setNan);
    tolua_function(L, "setUndefined", setUndefined);
    tolua_function(L, "setNull", setNull);
    tolua_function(L, "setProperty", setProperty);
    tolua_function(L, "getProperty", getPropertyOwn);
    tolua_function(L, "shl", shl);
    tolua_function(L, "asr", asr);
    tolua_function(L, "lsr", lsr);
    tolua_function(L, "isFunction", isFunction);
    tolua_function(L, "isBool", isBool);
    tolua_function(L, "isString", isString);
    tolua_function(L, "isNumber", isNumber);
    tolua_function(L, "isObject", isObject);
    tolua_function(L, "isProperty", isProperty);
    tolua_function(L, "isNull", isNull);
    tolua_function(L, "isUndefined", isUndefined);
    tolua_function(L, "_typeof", typeOf);
    tolua_function(L, "isInstanceOf", isInstanceOf);
    tolua_function(L, "getMember", getMember);
    tolua_function(L, "getMemberAt", getMemberAt);
    tolua_function(L, "setMember", setMember);
    tolua_function(L, "isEnum", isEnum);
    tolua_function(L, "isReadOnly", isReadOnly);
    tolua_function(L, "isProtected", isProtected);
    tolua_function(L, "getFlags", getFlags);
    tolua_function(L, "setFlags", setFlags);
    tolua_endmodule(L);
}

}  // namespace luaswf
}  // namespace swf
