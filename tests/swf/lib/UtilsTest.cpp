// The package flash.utils apart from Timer: Dictionary's keys, getTimer on a set clock and
// getDefinitionByName.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swf/core/Timer.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASDictionary.h"
#include "swf/lib/UtilsFunctions.h"
#include "swf/runtime/Root.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::get;

namespace {

// Calls the package's functions the way a script reaches them, by name through the package, with
// arguments on a stack of the test's own, and checks the results that come back. The dictionary
// test follows one set of entries from their object keys to the texts of those keys and then
// through collections. The clock test puts its own time source in place of the usual one, and the
// two variables here are what that source reads, so they must be set before a call that asks for
// the time.
int64_t g_seconds = 0;
int32_t g_microseconds = 0;

void setClock(int64_t* seconds, int32_t* microseconds) {
    *seconds = g_seconds;
    *microseconds = g_microseconds;
}

class Utils : public swftest::PlayerFixture {
protected:
    void TearDown() override {
        // The time source is set outside the player, so setClock would stay in place for later
        // tests if it were not taken out here.
        timer::setTimeSource(nullptr);
        PlayerFixture::TearDown();
    }

    ASValue callPackageFunction(const char* name, std::vector<ASValue> args) {
        // If the lookup fails, the expectation reports it, this value stays undefined and the call
        // below is skipped, so the test gets an undefined result.
        ASValue function;
        ASPackage* utils = player()->getAS3Engine().findPackage(String("flash.utils"), false);
        EXPECT_TRUE(utils && utils->getMemberByName(StringI(name), &function)) << name;
        ASEnvironment env(player(), 8);
        // Pushed from last to first, so that argument 0 ends on top, at the index handed to
        // FunctionCall.
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i) env.push(args[i]);
        ASValue result;
        if (ASFunction* callee = function.toFunction())
            (*callee)(FunctionCall(&result, nullptr, &function, &env, static_cast<int>(args.size()), env.getTopIndex()));
        return result;
    }

    // The raw pointer holds nothing: a test that runs collections must first make the dictionary
    // reachable, as the next one does through the global object.
    ASDictionary* newDictionary() {
        return static_cast<ASDictionary*>(
            player()->getAS3Engine().createObject(String("flash.utils"), String("Dictionary")));
    }
};

}  // namespace

TEST_F(Utils, DictionaryKeysAreTextsAndObjectsStayWhileTheirEntryDoes) {
    ASDictionary* dictionary = newDictionary();
    ASSERT_NE(nullptr, dictionary);
    EXPECT_TRUE(dictionary->is(AS_OBJECT));
    // Kept reachable for the collections below.
    swftest::set(player()->getGlobal(), "dictionary", ASValue(dictionary));
    // Weak pointers show whether a collection took the object without keeping it alive themselves.
    weak_ptr<ASObject> a = new ASObject(player());
    weak_ptr<ASObject> b = new ASObject(player());
    {
        // These values refer to the objects too, so they live in a block that ends before the
        // first collection.
        const ASValue keyA(a.get_ptr());
        const ASValue keyB(b.get_ptr());
        dictionary->setMemberByKey(keyA, ASValue("for a"));
        dictionary->setMemberByKey(keyB, ASValue("for b"));
        dictionary->setMemberByKey(ASValue(1), ASValue("one"));
        dictionary->setMemberByKey(ASValue(nullptr), ASValue("null"));

        // An object's key text starts with "0x" and null's is "0x0", which is why a plain string
        // with the same text reaches the same entry in the rows below.
        const std::string textA = ASDictionary::keyText(keyA).c_str();
        EXPECT_EQ(0u, textA.find("0x"));
        EXPECT_EQ(ASDictionary::keyText(ASValue(nullptr)), String("0x0"));
        struct Row {
            ASValue key;
            const char* found;  // null: nothing
        };
        // The number 1, the double 1.0 and the string "1" share one text and so one entry; a fresh
        // object has a text of its own and finds nothing.
        const Row rows[] = {
            {keyA, "for a"},
            {keyB, "for b"},
            {ASValue(textA.c_str()), "for a"},  // the same entry as the object
            {ASValue("1"), "one"},
            {ASValue(1.0), "one"},
            {ASValue("0x0"), "null"},
            {ASValue(new ASObject(player())), nullptr},
        };
        for (const Row& row : rows) {
            ASValue value;
            dictionary->getMemberByKey(row.key, &value);
            if (row.found)
                EXPECT_EQ(row.found, swftest::text(value)) << swftest::text(row.key);
            else
                EXPECT_TRUE(value.isUndefined()) << swftest::text(row.key);
        }
        // Both lists are sorted, since the order of enumeration is not part of what is checked.
        std::vector<std::string> names = swftest::enumerated(dictionary);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {textA, ASDictionary::keyText(keyB).c_str(), "1", "0x0"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, names);
    }

    // The test let go of its keys: only the dictionary holds a, and a stays through
    // collections until its entry goes.
    smart_ptr<Root> root = new Root(player());
    auto collect = [&] {
        root->beginCollection();
        player()->clearGarbageWait();
        player()->clearGarbageWait();
    };
    collect();
    ASSERT_NE(nullptr, a.get_ptr());
    // The key is a temporary that ends with this statement, so it does not hold the object through
    // the collection that follows.
    EXPECT_TRUE(dictionary->deleteMemberByKey(ASValue(a.get_ptr())));
    collect();
    EXPECT_EQ(nullptr, a.get_ptr());
    // An entry deleted by its text lets its key go at the next collection too.
    ASSERT_NE(nullptr, b.get_ptr());
    EXPECT_TRUE(dictionary->deleteMember(StringI(ASDictionary::keyText(ASValue(b.get_ptr())))));
    collect();
    EXPECT_EQ(nullptr, b.get_ptr());
}

TEST_F(Utils, GetTimerCountsFromItsFirstCallAcrossTheWrapOfTheTick) {
    timer::setTimeSource(&setClock);
    // Restarted only after setClock is in place, so that the first row's call becomes the zero
    // point on the set clock. The rows depend on their order for the same reason.
    ASUtils::restartTimerClock();
    struct Row {
        int64_t seconds;
        int32_t microseconds;
        double expected;
    };
    // The tick starts over at 65536 seconds. The first call reads 65534000 ms and the third 250
    // ms; 250 - 65534000 + 65536000 gives the 2250 expected.
    const Row rows[] = {
        {65534, 0, 0},           // the first call
        {65535, 500000, 1500},   // 1.5 s later
        {65536, 250000, 2250},   // the tick wrapped to 250 ms
        {65538, 0, 4000},
    };
    for (const Row& row : rows) {
        g_seconds = row.seconds;
        g_microseconds = row.microseconds;
        const ASValue value = callPackageFunction("getTimer", {});
        EXPECT_TRUE(value.isNumber());
        EXPECT_EQ(row.expected, value.toNumber()) << row.seconds;
    }
}

TEST_F(Utils, GetDefinitionByNameTakesFullNamesWithDots) {
    struct Row {
        std::vector<ASValue> args;
        const char* found;  // the class's name; null: null
    };
    // The last dot parts package from class: "flash.display.Sprite" is "Sprite" in
    // "flash.display", while a name without a dot belongs to the top level.
    const Row rows[] = {
        {{ASValue("flash.display.Sprite")}, "Sprite"},
        {{ASValue("flash.utils.Timer")}, "Timer"},
        {{ASValue("flash.geom.Rectangle")}, "Rectangle"},
        {{ASValue("Object")}, "Object"},
        {{ASValue("Sprite")}, nullptr},                 // looked for at the top level
        {{ASValue("flash.display::Sprite")}, nullptr},  // "display::Sprite" in "flash"
        {{ASValue("flash.display.Nothing")}, nullptr},
        {{ASValue("flash.geom.Matrix")}, nullptr},  // ActionScript 3 movies have no Matrix
        {{}, nullptr},
    };
    for (const Row& row : rows) {
        const ASValue value = callPackageFunction("getDefinitionByName", row.args);
        const std::string what = row.args.empty() ? "no argument" : swftest::text(row.args[0]);
        if (!row.found) {
            EXPECT_TRUE(value.isNull()) << what;
            continue;
        }
        ASObject* object = value.toObject();
        ASSERT_TRUE(object && object->is(AS_CLASS)) << what;
        EXPECT_STREQ(row.found, static_cast<ASClass*>(object)->getName().c_str()) << what;
    }
    // Without an argument the name is undefined, not a value of the caller's below the call.
    ASValue function;
    // Fetched directly, because the helper below needs the function itself to call it with no
    // arguments above a valid class name. Reading argument 0 without regard to the count would
    // find Sprite there.
    player()->getAS3Engine().findPackage(String("flash.utils"), false)->getMemberByName(StringI("getDefinitionByName"),
                                                                                         &function);
    EXPECT_TRUE(swftest::callOverCallersValues(player(), function.toFunction(), nullptr,
                                               {ASValue("flash.display.Sprite")}, {})
                    .isNull());
}
