// The geometry and colour values of the module "swf": swf.Point, swf.Rect and swf.Color,
// with their fields as number variables. new_local and a call of the class give values
// Lua collects; new gives values the script owns until the Lua state closes.

#include <cmath>
#include <cstdint>

#include "swf/core/Color.h"
#include "swf/core/Finite.h"
#include "swf/core/Point.h"
#include "swf/core/Rect.h"
#include "swf/host/LuaSwfSupport.h"

namespace swf {
namespace luaswf {

namespace {

// Hands a new value to Lua, owned as its constructor says.
template <bool ScriptOwned, class T>
int pushNew(lua_State* L, const T& value, const char* type) {
    // The value is copied to the heap because Lua refers to it by address after the caller's
    // temporary is gone. With ScriptOwned the userdata does not own the copy: ownNew records it
    // instead, so collecting the userdata leaves it alive. Otherwise the collector registered for
    // the type deletes it.
    T* made = new T(value);
    if (ScriptOwned) {
        tolua_pushusertype(L, made, type);
        ownNew(L, made);
    } else {
        tolua_pushusertype_and_takeownership(L, made, type);
    }
    return 1;
}

// Gives ToluaArgs the constructor's name for its checks. A call of the class itself runs the same
// instance as new_local, so it goes by that name too.
template <bool ScriptOwned>
constexpr const char* constructorName() {
    return ScriptOwned ? "new" : "new_local";
}

// Dereferences the argument at once, without a null test, so callers run their ToluaArgs checks on
// that index first.
template <class T>
T& ref(lua_State* L, int index) {
    return *arg<T>(L, index);
}

// Registers the constructors: new gives what the script owns, new_local and the class
// call what Lua collects.
template <int (*Owned)(lua_State*), int (*Collected)(lua_State*)>
void constructors(lua_State* L) {
    tolua_function(L, "new", Owned);
    tolua_function(L, "new_local", Collected);
    tolua_function(L, ".call", Collected);
}

// Point.

constexpr char kX[] = "m_x", kY[] = "m_y";

// End of the Point constructor chain, reached when pointXY does not match. It uses check where
// pointXY uses ok, since no other form is left to try.
template <bool ScriptOwned>
int pointNone(lua_State* L) {
    ToluaArgs(L, constructorName<ScriptOwned>()).classTable(kPoint).end(2).check();
    return pushNew<ScriptOwned>(L, Point(), kPoint);
}

template <bool ScriptOwned>
int pointXY(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    // Index 1 is the class table, so the coordinates are at 2 and 3 and nothing may follow:
    // swf.Point(3, 4) matches, while swf.Point() fails at index 2 and goes on to pointNone.
    if (!args.classTable(kPoint).number(2).number(3).end(4).ok()) return pointNone<ScriptOwned>(L);
    return pushNew<ScriptOwned>(L, Point(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 3, 0)), kPoint);
}

int pointSetLerp(lua_State* L) {
    ToluaArgs(L, "setLerp").self(kPoint).object(2, "const swf::Point").object(3, "const swf::Point").number(4).end(5).check();
    Point* self = tolua_self<Point>(L, "setLerp");
    // Both ends are copied before self is written, so p:setLerp(p, q, t) works from the old p
    // throughout.
    const Point a = ref<Point>(L, 2), b = ref<Point>(L, 3);
    const float t = tolua_tofloat(L, 4, 0);
    // t is not clamped: from 10 to 20, t = 0.5 gives 15 and t = 1.5 runs on to 25.
    self->m_x = a.m_x + (b.m_x - a.m_x) * t;
    self->m_y = a.m_y + (b.m_y - a.m_y) * t;
    return 0;
}

int pointIsAlmostEqual(lua_State* L) {
    ToluaArgs(L, "isAlmostEqual").self("const swf::Point").object(2, "const swf::Point").end(3).check();
    const Point* self = tolua_self<Point>(L, "isAlmostEqual");
    const Point& other = ref<Point>(L, 2);
    // Each axis is compared on its own with a strict bound, and a NaN makes the result false.
    // Floats from 1024 upward lie more than 0.0001 apart, so coordinates of that size match only
    // when equal, while 1 and 1.00005 match.
    lua_pushboolean(L, std::fabs(self->m_x - other.m_x) < 0.0001f && std::fabs(self->m_y - other.m_y) < 0.0001f);
    return 1;
}

int pointBitwiseEqual(lua_State* L) {
    ToluaArgs(L, "bitwiseEqual").self("const swf::Point").object(2, "const swf::Point").end(3).check();
    lua_pushboolean(L, tolua_self<Point>(L, "bitwiseEqual")->bitwiseEqual(ref<Point>(L, 2)));
    return 1;
}

int pointGetLength(lua_State* L) {
    lua_pushnumber(L, checkedSelf<Point>(L, "const swf::Point", "getLength")->getLength());
    return 1;
}

// One body for both conversions of Point and Rect: the member to run is a template argument, while
// function and type serve the checks. The object is changed in place and nothing is returned to
// Lua.
template <class T, void (T::*Convert)()>
int convertUnits(lua_State* L, const char* function, const char* type) {
    ToluaArgs(L, function).self(type).end(2).check();
    (tolua_self<T>(L, function)->*Convert)();
    return 0;
}

int pointTwipsToPixels(lua_State* L) { return convertUnits<Point, &Point::twipsToPixels>(L, "twipsToPixels", kPoint); }
int pointPixelsToTwips(lua_State* L) { return convertUnits<Point, &Point::pixelsToTwips>(L, "pixelsToTwips", kPoint); }

// Rect.

constexpr char kXMin[] = "m_x_min", kXMax[] = "m_x_max", kYMin[] = "m_y_min", kYMax[] = "m_y_max";

// Last of the three Rect constructor forms, so a call that matched neither points nor numbers must
// have no arguments to pass this check.
template <bool ScriptOwned>
int rectNone(lua_State* L) {
    ToluaArgs(L, constructorName<ScriptOwned>()).classTable(kRect).end(2).check();
    return pushNew<ScriptOwned>(L, Rect(), kRect);
}

// x_min, y_min, x_max, y_max in that argument order.
template <bool ScriptOwned>
int rectNumbers(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    if (!args.classTable(kRect).number(2).number(3).number(4).number(5).end(6).ok()) return rectNone<ScriptOwned>(L);
    // The constructor takes both x values before both y values, so arguments 3 and 4 change
    // places: swf.Rect(1, 2, 11, 22) becomes Rect(1, 11, 2, 22).
    const Rect r(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 4, 0), tolua_tofloat(L, 3, 0), tolua_tofloat(L, 5, 0));
    return pushNew<ScriptOwned>(L, r, kRect);
}

template <bool ScriptOwned>
int rectPoints(lua_State* L) {
    // Entry of the chain: two points, then four numbers, then no arguments. Each form knows only
    // the next one, so bindRect has to register this one for all three to be reachable.
    ToluaArgs args(L, constructorName<ScriptOwned>());
    if (!args.classTable(kRect).object(2, "const swf::Point").object(3, "const swf::Point").end(4).ok())
        return rectNumbers<ScriptOwned>(L);
    const Point& min = ref<Point>(L, 2);
    const Point& max = ref<Point>(L, 3);
    return pushNew<ScriptOwned>(L, Rect(min.m_x, max.m_x, min.m_y, max.m_y), kRect);
}

// argumentCount is the number of numeric arguments expected after self: 0 for width, 1 for
// getCorner, 2 for pointTest.
const Rect* constRect(lua_State* L, const char* function, int argumentCount) {
    return checkedSelf<const Rect>(L, "const swf::Rect", function, argumentCount);
}

int rectPrint(lua_State* L) {
    constRect(L, "print", 0)->print();
    return 0;
}

int rectPointTest(lua_State* L) {
    const Rect* self = constRect(L, "pointTest", 2);
    lua_pushboolean(L, self->pointTest(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 3, 0)));
    return 1;
}

int rectBoundTest(lua_State* L) {
    ToluaArgs(L, "bound_test").self("const swf::Rect").object(2, "const swf::Rect").end(3).check();
    lua_pushboolean(L, tolua_self<Rect>(L, "bound_test")->bound_test(ref<Rect>(L, 2)));
    return 1;
}

// setToPoint and expandToPoint: x, y, or a Point (registered last, tried first).
template <void (Rect::*Apply)(float, float)>
int rectWithXY(lua_State* L, const char* function) {
    // Being the last form, this one ends in check. self is at index 1, so x and y are at 2 and 3.
    ToluaArgs(L, function).self(kRect).number(2).number(3).end(4).check();
    (tolua_self<Rect>(L, function)->*Apply)(tolua_tofloat(L, 2, 0), tolua_tofloat(L, 3, 0));
    return 0;
}

template <void (Rect::*Apply)(float, float)>
int rectWithPoint(lua_State* L, const char* function) {
    ToluaArgs args(L, function);
    // An object at 2 with nothing after it selects this form; setToPoint(5, 6) has a number there
    // and goes on to rectWithXY with the same Apply.
    if (!args.self(kRect).object(2, "const swf::Point").end(3).ok()) return rectWithXY<Apply>(L, function);
    const Point& p = ref<Point>(L, 2);
    (tolua_self<Rect>(L, function)->*Apply)(p.m_x, p.m_y);
    return 0;
}

int rectSetToPoint(lua_State* L) {
    return rectWithPoint<&Rect::setToPoint>(L, "setToPoint");
}

int rectExpandToPoint(lua_State* L) {
    return rectWithPoint<&Rect::expandToPoint>(L, "expandToPoint");
}

int rectExpandToRect(lua_State* L) {
    ToluaArgs(L, "expand_to_rect").self(kRect).object(2, "const swf::Rect").end(3).check();
    tolua_self<Rect>(L, "expand_to_rect")->expand_to_rect(ref<Rect>(L, 2));
    return 0;
}

int rectWidth(lua_State* L) {
    lua_pushnumber(L, constRect(L, "width", 0)->width());
    return 1;
}

int rectHeight(lua_State* L) {
    lua_pushnumber(L, constRect(L, "height", 0)->height());
    return 1;
}

int rectGetCorner(lua_State* L) {
    const Rect* self = constRect(L, "getCorner", 1);
    const Point corner = self->getCorner(tolua_toint(L, 2, 0));
    // corner is a local that ends with this call, so Lua gets a copy of its own.
    tolua_pushcopy(L, corner, kPoint);
    return 1;
}

int rectSetLerp(lua_State* L) {
    ToluaArgs(L, "setLerp").self(kRect).object(2, "const swf::Rect").object(3, "const swf::Rect").number(4).end(5).check();
    Rect* self = tolua_self<Rect>(L, "setLerp");
    // Copies again, so that a and b keep their values while self, which may be either of them, is
    // written.
    const Rect a = ref<Rect>(L, 2), b = ref<Rect>(L, 3);
    self->setLerp(a, b, tolua_tofloat(L, 4, 0));
    return 0;
}

int rectTwipsToPixels(lua_State* L) { return convertUnits<Rect, &Rect::twipsToPixels>(L, "twipsToPixels", kRect); }
int rectPixelsToTwips(lua_State* L) { return convertUnits<Rect, &Rect::pixelsToTwips>(L, "pixelsToTwips", kRect); }

// Color.

constexpr char kR[] = "m_r", kG[] = "m_g", kB[] = "m_b", kA[] = "m_a";

// A packed 0xRRGGBB number; alpha 255.
Color unpack(lua_State* L, int index) {
    // Each cast to uint8_t keeps the low byte of the shifted value: 0xFF8040 gives 255, 128, 64.
    // Bits above the lowest 24 are dropped, so 0x01FF8040 gives the same colour.
    const uint32_t packed = static_cast<uint32_t>(tolua_toint(L, index, 0));
    return Color(static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed),
                 255);
}

Color channels(lua_State* L, int index) {
    // Reads four stack slots in a row, in the order red, green, blue, alpha. Both callers start at
    // 2, just after the class table or self.
    return Color(toChannel(L, index), toChannel(L, index + 1), toChannel(L, index + 2), toChannel(L, index + 3));
}

template <bool ScriptOwned>
int colorChannels(lua_State* L) {
    // End of the Color chain. Unlike Point and Rect, Color has no form without arguments, so a
    // call with neither one number nor four does not pass this check.
    ToluaArgs(L, constructorName<ScriptOwned>()).classTable(kColor).number(2).number(3).number(4).number(5).end(6).check();
    return pushNew<ScriptOwned>(L, channels(L, 2), kColor);
}

template <bool ScriptOwned>
int colorPacked(lua_State* L) {
    ToluaArgs args(L, constructorName<ScriptOwned>());
    // end(3) is what tells the packed form from the four channels, which also begin with a number
    // at 2.
    if (!args.classTable(kColor).number(2).end(3).ok()) return colorChannels<ScriptOwned>(L);
    return pushNew<ScriptOwned>(L, unpack(L, 2), kColor);
}

int colorGet(lua_State* L) {
    const Color* c = checkedSelf<Color>(L, "const Color", "get");
    // Alpha goes into the top byte, so the result is laid out as 0xAARRGGBB. The channels are
    // widened to uint32_t first, because a uint8_t promotes to int and 255 << 24 does not fit one.
    const uint32_t packed = uint32_t(c->m_a) << 24 | uint32_t(c->m_r) << 16 | uint32_t(c->m_g) << 8 | c->m_b;
    // The number handed to Lua is signed: an alpha of 128 or more makes it negative. Channels 255,
    // 128, 64 with alpha 255 pack to 0xFFFF8040, which scripts see as -32704.
    lua_pushnumber(L, static_cast<int32_t>(packed));
    return 1;
}

int colorSetChannels(lua_State* L) {
    ToluaArgs(L, "set").self(kColor).number(2).number(3).number(4).number(5).end(6).check();
    *tolua_self<Color>(L, "set") = channels(L, 2);
    return 0;
}

int colorSetPacked(lua_State* L) {
    ToluaArgs args(L, "set");
    // The packed form replaces the whole colour, so set(0xFF8040) also puts alpha back to 255;
    // keeping another alpha takes the four-channel form.
    if (!args.self(kColor).number(2).end(3).ok()) return colorSetChannels(L);
    *tolua_self<Color>(L, "set") = unpack(L, 2);
    return 0;
}

int colorSetLerp(lua_State* L) {
    ToluaArgs(L, "setLerp").self(kColor).object(2, "const Color").object(3, "const Color").number(4).end(5).check();
    Color* self = tolua_self<Color>(L, "setLerp");
    const Color a = ref<Color>(L, 2), b = ref<Color>(L, 3);
    self->setLerp(a, b, tolua_tofloat(L, 4, 0));
    return 0;
}

// Name is a template argument so that each channel gets its own plain C function for Lua. That
// needs a named array such as kR, since a string literal cannot be a template argument.
template <uint8_t Color::*Channel, const char* Name>
int getChannel(lua_State* L) {
    lua_pushnumber(L, tolua_variableself<Color>(L, Name)->*Channel);
    return 1;
}

template <uint8_t Color::*Channel, const char* Name>
int setChannel(lua_State* L) {
    Color* self = tolua_variableself<Color>(L, Name);
    ToluaArgs(L, Name).number(2).checkAssignment();
    // Index 1 is the object and 2 the assigned value, which wraps as in toChannel rather than
    // being refused.
    self->*Channel = toChannel(L, 2);
    return 0;
}

template <uint8_t Color::*Channel, const char* Name>
void channel(lua_State* L) {
    tolua_variable(L, Name, getChannel<Channel, Name>, setChannel<Channel, Name>);
}

}  // namespace

// Keeps the low 8 bits instead of clamping: 255 stays 255, 256 becomes 0 and 300 becomes 44. A
// missing argument reads as 0.
uint8_t toChannel(lua_State* L, int index) { return static_cast<uint8_t>(tolua_touint(L, index, 0) & 0xff); }

// Clamps where toChannel wraps: 70000 becomes 65535. The argument is read as unsigned, so only the
// upper bound needs a test.
int toDepth(lua_State* L, int index) {
    const unsigned depth = tolua_touint(L, index, 0);
    return depth > 65535 ? 65535 : static_cast<int>(depth);
}

// Writes *member only when it returns true; on false the caller's variable keeps what it held.
// AS_STANDARD_MEMBER_COUNT is itself out of range.
bool toStandardMember(lua_State* L, int index, as_standard_member* member) {
    const int id = tolua_toint(L, index, M_INVALID_MEMBER);
    if (id < 0 || id >= AS_STANDARD_MEMBER_COUNT) return false;
    *member = static_cast<as_standard_member>(id);
    return true;
}

void bindPoint(lua_State* L) {
    tolua_cclass(L, "Point", kPoint, "", tolua_collect<Point>);
    tolua_beginmodule(L, "Point");
    // Only the first form of the chain is registered; it reaches pointNone by itself.
    constructors<pointXY<true>, pointXY<false>>(L);
    tolua_numberfield<&Point::m_x, kX>(L);
    tolua_numberfield<&Point::m_y, kY>(L);
    tolua_function(L, "setLerp", pointSetLerp);
    tolua_function(L, "isAlmostEqual", pointIsAlmostEqual);
    tolua_function(L, "bitwiseEqual", pointBitwiseEqual);
    tolua_function(L, "getLength", pointGetLength);
    tolua_function(L, "twipsToPixels", pointTwipsToPixels);
    tolua_function(L, "pixelsToTwips", pointPixelsToTwips);
    tolua_endmodule(L);
}

void bindRect(lua_State* L) {
    tolua_cclass(L, "Rect", kRect, "", tolua_collect<Rect>);
    tolua_beginmodule(L, "Rect");
    constructors<rectPoints<true>, rectPoints<false>>(L);
    tolua_numberfield<&Rect::m_x_min, kXMin>(L);
    tolua_numberfield<&Rect::m_x_max, kXMax>(L);
    tolua_numberfield<&Rect::m_y_min, kYMin>(L);
    tolua_numberfield<&Rect::m_y_max, kYMax>(L);
    tolua_function(L, "print", rectPrint);
    tolua_function(L, "pointTest", rectPointTest);
    tolua_function(L, "bound_test", rectBoundTest);
    tolua_function(L, "setToPoint", rectSetToPoint);
    tolua_function(L, "expandToPoint", rectExpandToPoint);
    tolua_function(L, "expand_to_rect", rectExpandToRect);
    tolua_function(L, "width", rectWidth);
    tolua_function(L, "height", rectHeight);
    tolua_function(L, "getCorner", rectGetCorner);
    tolua_function(L, "setLerp", rectSetLerp);
    tolua_function(L, "twipsToPixels", rectTwipsToPixels);
    tolua_function(L, "pixelsToTwips", rectPixelsToTwips);
    tolua_endmodule(L);
}

void bindColor(lua_State* L) {
    tolua_cclass(L, "Color", kColor, "", tolua_collect<Color>);
    tolua_beginmodule(L, "Color");
    // The packed form comes first and hands anything but a single number to colorChannels.
    constructors<colorPacked<true>, colorPacked<false>>(L);
    channel<&Color::m_r, kR>(L);
    channel<&Color::m_g, kG>(L);
    channel<&Color::m_b, kB>(L);
    channel<&Color::m_a, kA>(L);
    tolua_function(L, "get", colorGet);
    // Covers both forms of set, as colorSetPacked passes other argument lists to colorSetChannels.
    tolua_function(L, "set", colorSetPacked);
    tolua_function(L, "setLerp", colorSetLerp);
    tolua_endmodule(L);
}

}  // namespace luaswf
}  // namespace swf
