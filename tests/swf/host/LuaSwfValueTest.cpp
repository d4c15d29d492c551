// The Lua module "swf" in a script engine with every module open: its constants, the
// conventions of its functions (argument checks, error texts, number conversions,
// overload order) and the value classes ASValue, swf.Point, swf.Rect and swf.Color.

#include <gtest/gtest.h>

#include "swf/core/Color.h"
#include "swf/core/Rect.h"
#include "tests/support/ScriptEngineFixture.h"

namespace {

class LuaSwfValueTest : public testsupport::ScriptEngineFixture {
protected:
    // Native code deletes the object of a global's userdata, which holds null from now on.
    template <class T>
    void deleteObject(const char* global) {
        // tolua_release hands over the native pointer and leaves the userdata in Lua with null. T
        // has to be the object's real type: the pointer comes back untyped and the delete relies
        // on the cast.
        lua_getglobal(L, global);
        delete static_cast<T*>(tolua_release(L, -1));
        lua_settop(L, 0);
    }
};

TEST_F(LuaSwfValueTest, TheModuleHasItsConstants) {
    // Only numbers directly in the module count. Classes and nested tables such as ASEventPhase
    // are skipped along with the constants inside them, so a new top-level constant changes the
    // total.
    ASSERT_EQ(run("count = 0 for _, v in pairs(swf) do if type(v) == 'number' then count = count + 1 end end"), "");
    EXPECT_EQ(eval("count"), "184");
    // Samples from each group, some joined so that one text checks a run of values. The standard
    // members go from 0 to 104, hence a count of 105, and the invalid member is -1, outside that
    // range.
    expectValues({
        {"swf.AS_OBJECT", "0"},
        {"swf.AS_SPRITE", "2"},
        {"swf.AS_EVENT", "50"},
        {"swf.AS_EXTENSION_MODEL3D_EVENT", "67"},
        {"swf.AS_USER_PLUGIN", "1000"},
        {"swf.ORIENTATION_270", "3"},
        {"swf.SCALE_EXACTFIT .. swf.SCALE_NOBORDER .. swf.SCALE_SHOWALL .. swf.SCALE_NOSCALE", "0123"},
        {"swf.M_INVALID_MEMBER", "-1"},
        {"swf.M_X", "0"},
        {"swf.M_THIS .. ' ' .. swf.MTHIS .. ' ' .. swf.MDOT2", "34 35 38"},
        {"swf.M_CONTROLLER_ID", "104"},
        {"swf.AS_STANDARD_MEMBER_COUNT", "105"},
        {"swf.ASEventPhase.CAPTURE .. swf.ASEventPhase.TARGET .. swf.ASEventPhase.BUBBLING", "012"},
        {"swf.SpriteInstance.PLAY .. swf.SpriteInstance.STOP", "01"},
    });
}

// Packed colours work out as follows: 16744448 is 0xff8000, so red 255, green 128, blue 0; with
// alpha 255 on top the word is 0xffff8000, which is -32768 when signed. Alpha 128 with 1, 2, 3
// gives 0x80010203, also negative, while alpha 4 gives 0x04010203 = 67174915. A channel set to
// 300.7 is cut to 300 and keeps 300 - 256 = 44.
TEST_F(LuaSwfValueTest, ValueClassesFollowTheConventions) {
    // Edges belong to a rectangle: boxes that meet at (10, 10) touch, and a gap of 0.5 parts them.
    // The expansion entry starts as the point (5, 6), grows to x -1..5 and y 6..9, then to x -1..7
    // and y 0..9, printed without spaces as -1079. Halfway between 0 and 255 is 127.5, rounded to
    // 128. Negative zero equals zero as a number but has other bits, so bitwiseEqual refuses it.
    expectValues({
        // A Lua number always reaches the double constructor.
        {"swf.ASValue(5):_typeof() .. ' ' .. swf.ASValue(5):toNumber() .. ' ' .. swf.ASValue:new_local(2.5):toInt()",
         "number 5 2"},
        {"swf.ASValue('x'):toCStr() .. swf.ASValue(true):toCStr() .. swf.ASValue(1.5):toCStr()", "xtrue1.5"},
        {"tostring(swf.ASValue():isUndefined()) .. tostring(swf.ASValue(swf.ASValue('c')):isString())", "truetrue"},
        {"tostring(swf.ASValue(0/0):isNumber()) .. tostring(swf.ASValue(0):isNumber())", "falsetrue"},
        // Colours: the packed form first, alpha 255; get reads the word as signed.
        {"swf.Color(16744448).m_r .. ' ' .. swf.Color(16744448).m_g .. ' ' .. swf.Color(16744448).m_b .. ' ' .. "
         "swf.Color(16744448).m_a",
         "255 128 0 255"},
        {"swf.Color(16744448):get()", "-32768"},
        {"swf.Color(1, 2, 3, 128):get()", "-2147417597"},
        // A channel keeps the low byte of the truncated number; negative numbers give 0.
        {"(function() local c = swf.Color(0) c.m_r = 300.7 c.m_g = -5 c.m_b = 255.9 return c.m_r .. ' ' .. c.m_g "
         ".. ' ' .. c.m_b end)()",
         "44 0 255"},
        {"(function() local c = swf.Color(0) c:set(1, 2, 3, 4) return c:get() end)()", "67174915"},
        // Interpolated colours: each channel rounded; a t far outside 0..1 takes the
        // channel to the nearer end of the int range, so a rising channel reads 255 and a
        // falling one 0; NaN gives 0.
        {"(function() local c = swf.Color(0) c:setLerp(swf.Color(0, 0, 0, 0), swf.Color(255, 255, 255, 255), 0.5) "
         "return c.m_r .. ' ' .. c.m_a end)()",
         "128 128"},
        {"(function() local c = swf.Color(0) c:setLerp(swf.Color(10, 200, 7, 7), swf.Color(20, 100, 7, 7), 1e30) "
         "return c.m_r .. ' ' .. c.m_g .. ' ' .. c.m_b end)()",
         "255 0 7"},
        {"(function() local c = swf.Color(0) c:setLerp(swf.Color(10, 200, 7, 7), swf.Color(20, 100, 7, 7), 0/0) "
         "return c.m_r .. ' ' .. c.m_g end)()",
         "0 0"},
        // Rectangles: x min, y min, x max, y max; corners past 3 take x max.
        {"(function() local r = swf.Rect() return r.m_x_min + r.m_x_max + r.m_y_min + r.m_y_max end)()", "0"},
        {"(function() local r = swf.Rect(1, 2, 3, 4) local s = '' for _, i in ipairs({0, 1, 2, 3, 7, -1}) do "
         "local p = r:getCorner(i) s = s .. p.m_x .. ',' .. p.m_y .. ' ' end return s end)()",
         "1,2 3,2 3,4 1,4 3,4 3,2 "},
        {"swf.Rect(swf.Point(1, 2), swf.Point(3, 4)).m_y_max .. ' ' .. swf.Rect(1, 2, 3, 4):width()", "4 2"},
        {"tostring(swf.Rect(0, 0, 10, 10):bound_test(swf.Rect(10, 10, 20, 20))) .. "
         "tostring(swf.Rect(0, 0, 10, 10):bound_test(swf.Rect(10.5, 0, 20, 10)))",
         "truefalse"},
        {"tostring(swf.Rect(0, 0, 10, 10):pointTest(10, 0)) .. tostring(swf.Rect(0, 0, 10, 10):pointTest(10, -1))",
         "truefalse"},
        {"(function() local r = swf.Rect() r:setToPoint(swf.Point(5, 6)) r:expandToPoint(-1, 9) "
         "r:expand_to_rect(swf.Rect(0, 0, 7, 1)) return r.m_x_min .. r.m_y_min .. r.m_x_max .. r.m_y_max end)()",
         "-1079"},
        // Points.
        {"(function() local p = swf.Point() p:setLerp(swf.Point(0, 10), swf.Point(10, 20), 0.25) "
         "return p.m_x .. ' ' .. p.m_y .. ' ' .. swf.Point(3, 4):getLength() end)()",
         "2.5 12.5 5"},
        {"tostring(swf.Point(1, 1):isAlmostEqual(swf.Point(1.00005, 1))) .. "
         "tostring(swf.Point(0, 0):bitwiseEqual(swf.Point(-0.0, 0)))",
         "truefalse"},
    });
}

TEST_F(LuaSwfValueTest, ShiftsUseTheLowEightBitsOfTheCount) {
    struct Case {
        const char* method;
        double value;
        int count;
        const char* expected;
    };
    // A count of 257 is 1 in its low eight bits, so 3 becomes 6. Counts from 32 to 255 are not
    // wrapped to five bits: shl and lsr give 0 and asr leaves just the sign, -1 for -16 and 0 for
    // 16. For lsr a negative value counts as 0, so -8 gives 0, and the result is read as signed,
    // so 4294967295 shifted by 0 is -1.
    const Case cases[] = {
        {"shl", 1, 4, "16"},         {"shl", 1, 31, "-2147483648"}, {"shl", 1, 32, "0"},  {"shl", -1, 255, "0"},
        {"shl", 3, 257, "6"},        {"asr", -16, 2, "-4"},         {"asr", -16, 40, "-1"}, {"asr", 16, 200, "0"},
        {"lsr", 256, 4, "16"},       {"lsr", -8, 1, "0"},           {"lsr", 4294967295.0, 31, "1"},
        {"lsr", 4294967295.0, 0, "-1"}, {"lsr", 4294967295.0, 32, "0"},
    };
    for (const Case& c : cases) {
        // The shift changes the value in place, so the number is read from v afterwards.
        // std::to_string writes six decimals, which loses nothing here because all the values are
        // whole.
        std::string code = "(function() local v = swf.ASValue(" + std::to_string(c.value) + ") v:" + c.method + "(" +
                           std::to_string(c.count) + ") return v:toNumber() end)()";
        EXPECT_EQ(eval(code), c.expected) << code;
    }
}

TEST_F(LuaSwfValueTest, ChecksComeFirstAndNameTheFunction) {
    // Globals, because the later scripts use the same objects and deleteObject finds them by name.
    ASSERT_EQ(run("c = swf.Color(0) r = swf.Rect() p = swf.Point() v = swf.ASValue()"), "");
    // Self, or the class in a constructor call, is argument 1, so the surplus 2 in getCorner(1, 2)
    // is number 3 and the missing third channel of Color(1, 2) is number 4. When no overload fits,
    // the message is that of the last one tried: two engine points are refused with "no object"
    // expected, the complaint of the constructor without arguments, though one for two module
    // points exists.
    const Expectation failures[] = {
        {"r:getCorner(1, 2)",
         "error in function 'getCorner'.\n     argument #3 is 'number'; '[no object]' expected.\n"},
        {"r:getCorner('a')", "error in function 'getCorner'.\n     argument #2 is 'string'; 'number' expected.\n"},
        {"swf.Rect.getCorner(p, 0)",
         "error in function 'getCorner'.\n     argument #1 is 'swf::Point'; 'const swf::Rect' expected.\n"},
        {"c.m_a = 'x'", "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"},
        {"swf.Color(1, 2)", "error in function 'new_local'.\n     argument #4 is '[no object]'; 'number' expected.\n"},
        {"swf.ASValue:new(1, 2)",
         "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"v:getMember('x', nil)", "error in function 'getMember'.\n     argument #3 is 'nil'; '[not nil]' expected.\n"},
        // The engine's Point and the module's are two types: each refuses the other.
        {"Rect(0, 0, 10, 10):containsPoint(swf.Point(1, 2))",
         "error in function 'containsPoint'.\n     argument #2 is 'swf::Point'; 'const Point' expected.\n"},
        {"swf.Rect(Point(1, 2), Point(3, 4))",
         "error in function 'new_local'.\n     argument #2 is 'Point'; '[no object]' expected.\n"},
    };
    for (const Expectation& failure : failures) EXPECT_EQ(error(failure.code), failure.expected) << failure.code;
    // The two Point types also differ in their field names, and a name the type lacks reads as nil
    // without an error.
    expectValues({
        {"Point(1, 2).x .. ' ' .. swf.Point(1, 2).m_x", "1 1"},
        {"tostring(Point(1, 2).m_x) .. ' ' .. tostring(swf.Point(1, 2).x)", "nil nil"},
    });
    // From here c and r are userdata without an object. This has to follow the argument checks
    // above, which need live ones.
    deleteObject<swf::Color>("c");
    deleteObject<swf::Rect>("r");
    // The types still match, so the argument checks pass and the null self is what gets reported.
    // These are whole statements, since an assignment can't be evaluated as an expression.
    expectRuns({
        {"return c.m_a", "invalid 'self' in accessing variable 'm_a'"},
        {"c.m_a = 1", "invalid 'self' in accessing variable 'm_a'"},
        {"r:getCorner(0)", "invalid 'self' in function 'getCorner'"},
    });
}

TEST_F(LuaSwfValueTest, ValuesHoldMembersFlagsAndProperties) {
    // The last setter decides the type, and setInt cuts 7.9 to 7. NaN fails isNumber although its
    // type name is still "number", and null counts as an object while naming itself "null". Flags
    // come back as the number given, 5, which makes the value read-only and not enumerable but not
    // protected. A member that is not found returns false and leaves the output undefined.
    expectValues({
        {"(function() local v = swf.ASValue() v:setString('a') v:setDouble(2) v:setInt(7.9) return v:toNumber() end)()",
         "7"},
        {"(function() local v = swf.ASValue(1) v:setNan() return tostring(v:isNumber()) .. v:_typeof() end)()",
         "falsenumber"},
        {"(function() local v = swf.ASValue(1) v:setNull() return tostring(v:isNull()) .. tostring(v:isObject()) .. "
         "v:_typeof() end)()",
         "truetruenull"},
        {"(function() local v = swf.ASValue('s') v:setUndefined() return tostring(v:isUndefined()) end)()", "true"},
        {"(function() local v = swf.ASValue(1) v:setFlags(5) return v:getFlags() .. tostring(v:isEnum()) .. "
         "tostring(v:isReadOnly()) .. tostring(v:isProtected()) end)()",
         "5falsetruefalse"},
        {"(function() local out = swf.ASValue() return tostring(swf.ASValue(3):getMember('nothing', out)) "
         ".. tostring(out:isUndefined()) end)()",
         "falsetrue"},
    });
}

}  // namespace
