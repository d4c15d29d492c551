// The standard member names, the built-in method tables and the property numbers of the
// GetProperty and SetProperty actions.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swf/core/ASProperty.h"
#include "swf/core/ASString.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/ASBoolean.h"
#include "swf/lib/ASNumber.h"
#include "swf/lib/ASSprite.h"
#include "swf/runtime/BuiltinMethods.h"
#include "swf/runtime/PropertyNumbers.h"
#include "swf/runtime/StandardMember.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASScriptFunction.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::get;
using swftest::text;

// No player is created here. The name table is reached through free functions, so the test fills
// it and empties it itself and leaves it empty behind it.
TEST(StandardMembers, NamesMapToSharedIdsByteForByte) {
    standardPropertyMapInit();
    // This counts names, not ids. Several names share an id ("_x" and "x" are both 0), so the
    // number is larger than the count of distinct ids, and adding an alias to the table changes
    // it.
    EXPECT_EQ(127, getStandardMemberNameCount());
    struct Case {
        const char* name;
        int id;
    };
    // "_x" gives 0 but "_X" gives -1, so this lookup respects case although its key is a StringI.
    // Aliases are separate rows: four spellings lead to 10 for the rotation. A leading underscore
    // is not simply stripped, since "this" is 35 and "_this" is 34. A name outside the table gives
    // -1.
    const Case cases[] = {
        {"_x", 0},          {"x", 0},           {"_X", -1},          {"rotation", 10}, {"rotationZ", 10},
        {"_zrotation", 10}, {"_rotation", 10},  {"url", 15},         {"_url", 15},     {"this", 35},
        {"_this", 34},      {"_root", 36},      {".", 37},           {"..", 38},       {"_level0", 39},
        {"_global", 40},    {"stage", 41},      {"prototype", 49},   {"controllerID", 104}, {"nothing", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.id, getStandardMemberID(StringI(c.name))) << c.name;
    // Once cleared, the table must still answer: "_x", which gave 0 in the loop above, now gives
    // -1 like an unknown name.
    clearStandardPropertyMap();
    EXPECT_EQ(-1, getStandardMemberID(StringI("_x")));
    EXPECT_EQ(0, getStandardMemberNameCount());
}

// Goes through the life of the method tables in order: asked before they are built, built from
// registered rows, extended while in use, then cleared. Each stage depends on the state the one
// before it left.
TEST(BuiltinTables, LookupsIgnoreCaseAndRegistrationReplaces) {
    // Asking too early is answered with false. The null third argument is allowed when the caller
    // wants to know whether the row exists and has no use for its value.
    EXPECT_FALSE(get_builtin(BUILTIN_SPRITE_METHOD, StringI("gotoAndPlay"), nullptr));  // not built yet
    // The movie clips' own rows: registered rows stay for every later start-up, so a row
    // of the test's own would be in every table built after it.
    registerSpriteMethods();
    // The sprite rows were registered ahead of this call, and the next lookup finds them in the
    // tables it built.
    standardMethodMapInit();
    ASValue method;
    // The row is spelled gotoAndPlay and asked for in capitals. Method lookup ignores case, unlike
    // getStandardMemberID in the test above.
    EXPECT_TRUE(get_builtin(BUILTIN_SPRITE_METHOD, StringI("GOTOANDPLAY"), &method));
    ASSERT_TRUE(method.isFunction());
    // Comparing the native pointer shows that the row leads to this very function; a matching name
    // alone would not. The cast is unchecked, which is why the value is asserted to be a function
    // first.
    EXPECT_EQ(&ASSprite::gotoAndPlay, static_cast<ASCppFunction*>(method.toFunction())->getNative());
    // Each kind has a table of its own: "call" is found for native functions and not for numbers.
    EXPECT_TRUE(get_builtin(BUILTIN_CPP_FUNCTION_METHOD, StringI("call"), nullptr));
    EXPECT_FALSE(get_builtin(BUILTIN_NUMBER_METHOD, StringI("call"), nullptr));

    // No kind is passed here, and the lookup below finds the row among the object methods. The
    // name is registered twice with different natives, so finding recordingNative rather than
    // ASObject::init proves that the later registration replaces the earlier one, even in tables
    // already built.
    registerNativeFunction("hook", &ASObject::init);
    registerNativeFunction("hook", &swftest::recordingNative);
    ASSERT_TRUE(get_builtin(BUILTIN_OBJECT_METHOD, StringI("Hook"), &method));
    EXPECT_EQ(&swftest::recordingNative, static_cast<ASCppFunction*>(method.toFunction())->getNative());
    // Empties the value before the tables go, so that it no longer refers to a function taken from
    // them.
    method = ASValue();
    clearStandardMethodMap();
    // Clearing takes away the row added by hand as well, so "hook" does not reach the tests that
    // follow.
    EXPECT_FALSE(get_builtin(BUILTIN_OBJECT_METHOD, StringI("hook"), nullptr));
}

namespace {

// Answers _x as a standard member.
class Positioned : public ASObject {
public:
    explicit Positioned(Player* player) : ASObject(player) {}
    // Property number 0 arrives here as M_X. Other members go on to the base class and its answer
    // is returned unchanged, so the object otherwise behaves like a plain ASObject. Returning true
    // tells the caller that the member was answered.
    bool getStandardMember(as_standard_member member, ASValue* result) override {
        if (member != M_X) return ASObject::getStandardMember(member, result);
        result->setDouble(x);
        return true;
    }
    // The counterpart of the getter, working on the same field. The value is converted to a
    // number, so ASValue(12) is stored as 12.0.
    bool setStandardMember(as_standard_member member, const ASValue& value) override {
        if (member != M_X) return ASObject::setStandardMember(member, value);
        x = value.toNumber();
        return true;
    }
    // Public so that the test can read it directly and see that setProperty came through
    // setStandardMember and did not create an ordinary member beside it.
    double x = 0;
};

}  // namespace


class PropertyNumbers : public swftest::PlayerFixture {};

// Covers three sorts of property number: one that names a standard member (0), one whose name is
// no standard member (19) and some that name nothing (22, -1, 40).
TEST_F(PropertyNumbers, PropertyNumbersNameStandardMembers) {
    smart_ptr<Positioned> object = new Positioned(player());
    // The write is checked in the field and then read back by number, so an error made alike in
    // both directions could not cancel itself out.
    setProperty(object, 0, ASValue(12));
    EXPECT_EQ(12.0, object->x);
    EXPECT_EQ(12.0, getProperty(object, 0).toNumber());
    setProperty(object, 19, ASValue("odd"));  // "@@ mystery" is an ordinary member
    // Reading it back by name shows that number 19 went through the base class into the ordinary
    // members.
    EXPECT_EQ("odd", text(get(object, "@@ mystery")));

    // The log is compared as a whole below, so lines written earlier must be gone.
    m_host.clearLines();
    // A bad number on either side of the range does not fail the call: reading gives undefined and
    // writes one line to the log.
    EXPECT_TRUE(getProperty(object, 22).isUndefined());
    EXPECT_TRUE(getProperty(object, -1).isUndefined());
    setProperty(object, 40, ASValue(1));
    // The lines come in the order of the calls. Reading and writing have different messages, and
    // the number is printed with its sign, as the -1 shows.
    EXPECT_EQ((std::vector<std::string>{"error: invalid property query, property number 22\n",
                                        "error: invalid property query, property number -1\n",
                                        "error: invalid setProperty, property number 40\n"}),
              m_host.texts());
}

namespace {

// The methods each kind of built-in value may have, by kind.
const std::vector<std::vector<std::string>> kMethodNames = {
    {"addProperty", "registerClass", "hasOwnProperty"},
    {"play", "stop", "gotoAndStop", "gotoAndPlay", "nextFrame", "prevFrame", "getBytesLoaded", "getBytesTotal",
     "swapDepths", "duplicateMovieClip", "getDepth", "createEmptyMovieClip", "removeMovieClip", "hitTest",
     "getBounds", "localToGlobal", "globalToLocal", "startDrag", "stopDrag", "loadMovie", "unloadMovie",
     "getNextHighestDepth", "getInstanceAtDepth", "createTextField", "attachMovie", "beginFill", "endFill",
     "lineTo", "moveTo", "curveTo", "clear", "lineStyle", "setFPS"},
    {"toString", "valueOf"},
    {"toString", "valueOf"},
    {"toString", "fromCharCode", "charCodeAt", "concat", "indexOf", "lastIndexOf", "slice", "split", "substring",
     "substr", "toLowerCase", "toUpperCase", "charAt", "length"},
    {"call"},
    {"call"},
    {"call"},
    {"setTextFormat", "getTextFormat", "appendText"},
    {"toString", "push", "pop", "concat", "join", "reverse", "sort", "sortOn", "shift", "unshift", "slice",
     "splice"},
};

// The test registers no rows and builds no tables itself. It takes them as they stand with the
// fixture's player set up.
class MethodRows : public swftest::PlayerFixture {};

}  // namespace

// Checks the tables from both sides. The first loop walks the built rows and rejects a name that
// its kind should not have; the second walks the expected rows and demands the exact native; the
// sizes at the end tie the two together. A new built-in method therefore needs its name in
// kMethodNames and an entry in rows.
TEST_F(MethodRows, EveryRegisteredRowBelongsToItsKindAndTheBuiltRowsAreComplete) {
    // kMethodNames is indexed by the value of builtin_object, so it needs one entry per kind, in
    // the order of the enum. This is an assertion because a shorter list would be read past its
    // end in the loop below.
    ASSERT_EQ(size_t(BUILTIN_KIND_COUNT), kMethodNames.size());
    // A row is a native function, or for a getter row a property whose getter is one.
    auto nativeOf = [](const ASValue& row) -> NativeFunction {
        ASFunction* function = row.toFunction();
        // A getter row is a property and not a function, so the function is taken from its getter.
        // String's "length" is such a row.
        if (ASProperty* property = row.toProperty()) function = property->getGetter();
        // dynamic_cast gives null for a null function as well as for a function of another class.
        // Either way the result is a null native that the expectations can report, not a crash.
        ASCppFunction* native = dynamic_cast<ASCppFunction*>(function);
        return native ? native->getNative() : nullptr;
    };
    for (int kind = 0; kind < BUILTIN_KIND_COUNT; ++kind) {
        const StandardMethodMap* map = new_standard_method_map(static_cast<builtin_object>(kind));
        // Every kind must have a map, since the loop below goes through the pointer.
        ASSERT_NE(nullptr, map) << kind;
        const std::vector<std::string>& allowed = kMethodNames[size_t(kind)];
        for (auto it = map->begin(); it != map->end(); ++it) {
            // As a std::string the name is compared byte for byte, which is stricter than the
            // table's own lookup: a row spelled "gotoandplay" would be found by scripts but
            // rejected here.
            const std::string name = it->first.c_str();
            EXPECT_NE(allowed.end(), std::find(allowed.begin(), allowed.end(), name)) << kind << " " << name;
            EXPECT_NE(nullptr, nativeOf(it->second)) << kind << " " << name;
            // Compares two booleans, so it fails both ways: when String's "length" is a plain
            // function and when another row turns out to be a property.
            EXPECT_EQ(kind == BUILTIN_STRING_METHOD && name == "length", it->second.isProperty()) << name;
        }
    }

    // The kinds whose natives are in: the object model's, movie clips', the three kinds of
    // function and the language built-ins.
    struct Row {
        builtin_object kind;
        const char* name;
        NativeFunction native;
    };
    // Pairs each name with its own native, which catches swapped rows such as nextFrame leading to
    // prevFrame. The same name may stand under several kinds with different natives: "call" has
    // three, and "toString" differs between numbers, booleans, strings and arrays.
    const Row rows[] = {
        {BUILTIN_OBJECT_METHOD, "addProperty", &ASObject::addProperty},
        {BUILTIN_OBJECT_METHOD, "registerClass", &ASObject::registerClass},
        {BUILTIN_OBJECT_METHOD, "hasOwnProperty", &ASObject::hasOwnProperty},
        {BUILTIN_SPRITE_METHOD, "play", &ASSprite::play},
        {BUILTIN_SPRITE_METHOD, "stop", &ASSprite::stop},
        {BUILTIN_SPRITE_METHOD, "gotoAndStop", &ASSprite::gotoAndStop},
        {BUILTIN_SPRITE_METHOD, "gotoAndPlay", &ASSprite::gotoAndPlay},
        {BUILTIN_SPRITE_METHOD, "nextFrame", &ASSprite::nextFrame},
        {BUILTIN_SPRITE_METHOD, "prevFrame", &ASSprite::prevFrame},
        {BUILTIN_SPRITE_METHOD, "getBytesLoaded", &ASSprite::getBytesLoaded},
        {BUILTIN_SPRITE_METHOD, "getBytesTotal", &ASSprite::getBytesTotal},
        {BUILTIN_SPRITE_METHOD, "swapDepths", &ASSprite::swapDepths},
        {BUILTIN_SPRITE_METHOD, "duplicateMovieClip", &ASSprite::duplicateMovieClip},
        {BUILTIN_SPRITE_METHOD, "getDepth", &ASSprite::getDepth},
        {BUILTIN_SPRITE_METHOD, "createEmptyMovieClip", &ASSprite::createEmptyMovieClip},
        {BUILTIN_SPRITE_METHOD, "removeMovieClip", &ASSprite::removeMovieClip},
        {BUILTIN_SPRITE_METHOD, "hitTest", &ASSprite::hitTest},
        {BUILTIN_SPRITE_METHOD, "getBounds", &ASSprite::getBounds},
        {BUILTIN_SPRITE_METHOD, "localToGlobal", &ASSprite::localToGlobal},
        {BUILTIN_SPRITE_METHOD, "globalToLocal", &ASSprite::globalToLocal},
        {BUILTIN_SPRITE_METHOD, "startDrag", &ASSprite::startDrag},
        {BUILTIN_SPRITE_METHOD, "stopDrag", &ASSprite::stopDrag},
        {BUILTIN_SPRITE_METHOD, "loadMovie", &ASSprite::loadMovie},
        {BUILTIN_SPRITE_METHOD, "unloadMovie", &ASSprite::unloadMovie},
        {BUILTIN_SPRITE_METHOD, "getNextHighestDepth", &ASSprite::getNextHighestDepth},
        {BUILTIN_SPRITE_METHOD, "getInstanceAtDepth", &ASSprite::getInstanceAtDepth},
        {BUILTIN_SPRITE_METHOD, "createTextField", &ASSprite::createTextField},
        {BUILTIN_SPRITE_METHOD, "attachMovie", &ASSprite::attachMovie},
        {BUILTIN_SPRITE_METHOD, "beginFill", &ASSprite::beginFill},
        {BUILTIN_SPRITE_METHOD, "endFill", &ASSprite::endFill},
        {BUILTIN_SPRITE_METHOD, "lineTo", &ASSprite::lineTo},
        {BUILTIN_SPRITE_METHOD, "moveTo", &ASSprite::moveTo},
        {BUILTIN_SPRITE_METHOD, "curveTo", &ASSprite::curveTo},
        {BUILTIN_SPRITE_METHOD, "clear", &ASSprite::clear},
        {BUILTIN_SPRITE_METHOD, "lineStyle", &ASSprite::lineStyle},
        {BUILTIN_SPRITE_METHOD, "setFPS", &ASSprite::setFPS},
        {BUILTIN_CPP_FUNCTION_METHOD, "call", &ASCppFunctionCall},
        {BUILTIN_SCRIPT_FUNCTION_METHOD, "call", &ASScriptFunctionCall},
        {BUILTIN_AS3_FUNCTION_METHOD, "call", &as3FunctionCall},
        {BUILTIN_NUMBER_METHOD, "toString", &ASNumber::toString},
        {BUILTIN_NUMBER_METHOD, "valueOf", &ASNumber::valueOf},
        {BUILTIN_BOOLEAN_METHOD, "toString", &ASBoolean::toString},
        {BUILTIN_BOOLEAN_METHOD, "valueOf", &ASBoolean::valueOf},
        {BUILTIN_STRING_METHOD, "toString", &ASString::toString},
        {BUILTIN_STRING_METHOD, "fromCharCode", &ASString::fromCharCode},
        {BUILTIN_STRING_METHOD, "charCodeAt", &ASString::charCodeAt},
        {BUILTIN_STRING_METHOD, "concat", &ASString::concat},
        {BUILTIN_STRING_METHOD, "indexOf", &ASString::indexOf},
        {BUILTIN_STRING_METHOD, "lastIndexOf", &ASString::lastIndexOf},
        {BUILTIN_STRING_METHOD, "slice", &ASString::slice},
        {BUILTIN_STRING_METHOD, "split", &ASString::split},
        {BUILTIN_STRING_METHOD, "substring", &ASString::substring},
        {BUILTIN_STRING_METHOD, "substr", &ASString::substr},
        {BUILTIN_STRING_METHOD, "toLowerCase", &ASString::toLowerCase},
        {BUILTIN_STRING_METHOD, "toUpperCase", &ASString::toUpperCase},
        {BUILTIN_STRING_METHOD, "charAt", &ASString::charAt},
        {BUILTIN_STRING_METHOD, "length", &ASString::length},
        {BUILTIN_ARRAY_METHOD, "toString", &ASArrayMethods::toString},
        {BUILTIN_ARRAY_METHOD, "push", &ASArrayMethods::push},
        {BUILTIN_ARRAY_METHOD, "pop", &ASArrayMethods::pop},
        {BUILTIN_ARRAY_METHOD, "concat", &ASArrayMethods::concat},
        {BUILTIN_ARRAY_METHOD, "join", &ASArrayMethods::join},
        {BUILTIN_ARRAY_METHOD, "reverse", &ASArrayMethods::reverse},
        {BUILTIN_ARRAY_METHOD, "sort", &ASArrayMethods::sort},
        {BUILTIN_ARRAY_METHOD, "sortOn", &ASArrayMethods::sortOn},
        {BUILTIN_ARRAY_METHOD, "shift", &ASArrayMethods::shift},
        {BUILTIN_ARRAY_METHOD, "unshift", &ASArrayMethods::unshift},
        {BUILTIN_ARRAY_METHOD, "slice", &ASArrayMethods::slice},
        {BUILTIN_ARRAY_METHOD, "splice", &ASArrayMethods::splice},
    };
    for (const Row& row : rows) {
        ASValue method;
        // Asks through get_builtin, the way the tables are used, and not through the map. It is an
        // assertion because the next line works on the value it fills in.
        ASSERT_TRUE(get_builtin(row.kind, StringI(row.name), &method)) << row.name;
        // nativeOf unwraps the getter of "length", so that row needs no special case here.
        EXPECT_EQ(row.native, nativeOf(method)) << row.kind << " " << row.name;
    }
    // With unlisted names excluded by the first loop and listed ones found by the second, the size
    // settles that nothing is extra. A row left over from another test, such as "hook", would make
    // this 4.
    EXPECT_EQ(3, new_standard_method_map(BUILTIN_OBJECT_METHOD)->size());
    EXPECT_EQ(33, new_standard_method_map(BUILTIN_SPRITE_METHOD)->size());
    // Here the list of names gives the expected size: 2 for numbers, 2 for booleans, 14 for
    // strings and 12 for arrays.
    for (builtin_object kind : {BUILTIN_NUMBER_METHOD, BUILTIN_BOOLEAN_METHOD, BUILTIN_STRING_METHOD, BUILTIN_ARRAY_METHOD})
        EXPECT_EQ(int(kMethodNames[size_t(kind)].size()), new_standard_method_map(kind)->size()) << kind;
}
