// The natives of Object, Number, Boolean and String.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASObject.h"
#include "swf/core/ASString.h"
#include "swf/lib/ASBoolean.h"
#include "swf/lib/ASNumber.h"
#include "swf/vm/ASCppFunction.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::enumerated;
using swftest::get;
using swftest::native;
using swftest::set;
using swftest::tagGetter;
using swftest::text;

namespace {

// Calls the natives directly through hand-built FunctionCall records, with no script or movie
// involved. A call names its arguments by a count and the stack index of the first one, so the
// environment's stack must be filled before the record is built. The object test restores the
// stack after each native it runs on the shared object; the primitives' test keeps one stack and
// one result throughout, so each constructor has to overwrite what the previous call left.
class ASObjectRules : public swftest::PlayerFixture {};

}  // namespace

TEST_F(ASObjectRules, ObjectNatives) {
    smart_ptr<ASObject> proto = new ASObject(player());
    set(proto, "inherited", ASValue(1));
    smart_ptr<ASObject> object = new ASObject(player());
    object->set_proto(proto);
    ASEnvironment env(player(), 1000);
    const ASValue self(object.get_ptr());

    // Arguments are pushed last to first, which leaves the first one on top, where getTopIndex()
    // points. Restoring the size afterwards drops them, so calls do not see each other's
    // arguments.
    auto callOn = [&](NativeFunction function, std::vector<ASValue> args) {
        const int size = env.getStackSize();
        for (int i = static_cast<int>(args.size()) - 1; i >= 0; --i) env.push(args[i]);
        ASValue result;
        function(FunctionCall(&result, object.get_ptr(), &self, &env, static_cast<int>(args.size()), env.getTopIndex()));
        env.setStackSize(size);
        return result;
    };
    // The name exists only on the prototype, yet it counts as the object's own.
    EXPECT_TRUE(callOn(&ASObject::hasOwnProperty, {ASValue("inherited")}).toBool());
    EXPECT_TRUE(callOn(&ASObject::hasOwnProperty, {ASValue("addProperty")}).toBool());
    EXPECT_FALSE(callOn(&ASObject::hasOwnProperty, {ASValue("nothing")}).toBool());
    EXPECT_FALSE(callOn(&ASObject::hasOwnProperty, {}).toBool());

    // Two arguments are refused and leave no member behind; a setter has to be passed, even if it
    // is undefined.
    EXPECT_FALSE(callOn(&ASObject::addProperty, {ASValue("p"), native(&tagGetter)}).toBool());
    EXPECT_EQ(nullptr, object->findOwnMember(StringI("p")));
    EXPECT_TRUE(callOn(&ASObject::addProperty, {ASValue("p"), native(&tagGetter), ASValue()}).toBool());
    set(object, "tag", ASValue("seen"));
    EXPECT_EQ("seen", text(get(object, "p")));
    EXPECT_EQ(std::vector<std::string>{"tag"}, enumerated(object));  // added with DONT_ENUM

    ASValue made;
    ASObject::ctor(FunctionCall(&made, nullptr, &made, &env, 0, 0));
    ASSERT_NE(nullptr, made.toObject());
    EXPECT_EQ(player(), made.toObject()->getPlayer());
}

TEST(ASValueNatives, ConstructorsOfThePrimitives) {
    ASEnvironment env(nullptr, 8);
    env.push(ASValue("12"));
    ASValue result;
    ASNumber::ctor(FunctionCall(&result, nullptr, &result, &env, 1, 0));
    EXPECT_EQ(12.0, result.toNumber());
    // "12" is still on the stack, but a count of 0 means it is not read.
    ASNumber::ctor(FunctionCall(&result, nullptr, &result, &env, 0, 0));
    EXPECT_EQ(0.0, result.toNumber());
    ASBoolean::ctor(FunctionCall(&result, nullptr, &result, &env, 1, 0));
    EXPECT_TRUE(result.toBool());
    ASString::ctor(FunctionCall(&result, nullptr, &result, &env, 2, 0));
    EXPECT_STREQ("", result.toCStr());
    env.push(ASValue(3.5));
    // 3.5 was pushed second, so it is the argument at index 1.
    ASString::init(FunctionCall(&result, nullptr, &result, &env, 1, 1));
    EXPECT_STREQ("3.5", result.toCStr());
}
