// Array construction as the interpreters and natives use it: the constructor's three
// argument forms and the array factory of both kinds of movie.

#include <gtest/gtest.h>

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "tests/support/swf/PlayerFixture.h"

using namespace swf;
using swftest::text;

namespace {

// Calls the native array constructor directly, with no movie running: arguments go onto an
// environment's stack, and the array that comes back is flattened to a list of texts, so one
// comparison checks both length and order.
class ArrayConstruction : public swftest::PlayerFixture {
protected:
    // The elements of new Array(arguments...), the arguments given in order.
    std::vector<std::string> construct(std::initializer_list<ASValue> args) {
        ASEnvironment env(player(), 1000);
        std::vector<ASValue> values(args);
        // Pushed last to first, so the first argument ends on top, at the index handed to the
        // constructor. For ("a", "b", 3) the stack is 3, "b", "a" from the bottom.
        for (auto it = values.rbegin(); it != values.rend(); ++it) env.push(*it);
        ASValue result;
        const ASValue nullThis(nullptr);
        ASArray::ctor(FunctionCall(&result, nullptr, &nullThis, &env, static_cast<int>(values.size()),
                                   env.getTopIndex(), "Array"));
        return elements(result.toObject());
    }
    static std::vector<std::string> elements(ASObject* object) {
        std::vector<std::string> out;
        // A null or non-array result becomes a one-entry list, so the comparison fails with a
        // readable text and the cast below is never reached.
        if (!object || !object->is(AS_ARRAY)) return {"not an array"};
        const ASArray& array = *static_cast<ASArray*>(object);
        for (int i = 0; i < array.size(); ++i) out.push_back(text(array[i]));
        return out;
    }
};

}  // namespace

TEST_F(ArrayConstruction, TheConstructorsArgumentForms) {
    EXPECT_EQ((std::vector<std::string>{"a", "b", "3"}), construct({ASValue("a"), ASValue("b"), ASValue(3)}));
    // A lone number is a length, and a negative one gives an empty array. The text "2" is an
    // element, as is the 3 among several arguments above.
    EXPECT_EQ((std::vector<std::string>{"undefined", "undefined"}), construct({ASValue(2)}));
    EXPECT_EQ(std::vector<std::string>{}, construct({ASValue(-4)}));
    EXPECT_EQ(std::vector<std::string>{"2"}, construct({ASValue("2")}));
    EXPECT_EQ(std::vector<std::string>{}, construct({}));

    // The interpreter's form: count and elements on the stack, the first popped first.
    ASEnvironment env(player(), 1000);
    env.push(ASValue("below"));
    env.push(ASValue("second"));
    env.push(ASValue("first"));
    env.push(ASValue(5));  // more than the stack holds
    ASValue result;
    const ASValue nullThis(nullptr);
    // An argument count of -1 makes the constructor pop the count itself. It pops 5, finds three
    // values left and takes just those, "below" included.
    ASArray::ctor(FunctionCall(&result, nullptr, &nullThis, &env, -1, -1, "array"));
    EXPECT_EQ((std::vector<std::string>{"first", "second", "below"}), elements(result.toObject()));
    EXPECT_EQ(0, env.getStackSize());
}

TEST_F(ArrayConstruction, TheFactoryMakesArraysOfTheMoviesKind) {
    smart_ptr<ASArray> plain(createArray(player()));
    ASSERT_NE(nullptr, plain.get_ptr());
    EXPECT_EQ(nullptr, plain->getClass());

    // Set before the second createArray, since the factory's choice follows the player's mode: no
    // class before, the class Array after.
    player()->setAS3(true);
    smart_ptr<ASArray> classed(createArray(player()));
    ASSERT_NE(nullptr, classed.get_ptr());
    ASSERT_NE(nullptr, classed->getClass());
    EXPECT_EQ("Array", std::string(classed->getClass()->getName().c_str()));
}
