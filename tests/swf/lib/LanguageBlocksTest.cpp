// The language built-ins as ActionScript 2 blocks of a movie reach them: members of
// primitive values, _global's functions and objects (case-insensitive names),
// ASSetPropFlags in movies of versions 5 and 6, and a sort whose comparison runs the
// execution out of its budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASArray.h"
#include "swf/vm/ActionCodes.h"
#include "swf/vm/ActionRunState.h"
#include "swf/vm/ExecutionLimits.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using testsupport::As2Assembler;
using testsupport::PushItem;

namespace {

class LanguageBlocks : public swftest::ActionFixture {
protected:
    // The last test lowers the budget on the current run state to 100000. Putting the constant
    // back here, which also happens when an assertion ends a test early, keeps that small budget
    // from reaching the tests that run afterwards.
    void TearDown() override {
        ActionRunState::current().setInstructionBudget(kScriptInstructionBudget);
        ActionFixture::TearDown();
    }

    // for (k in <object on the stack>) trace(k), the names sorted afterwards by the test.
    static void traceNames(As2Assembler& code, const std::string& loop) {
        // Takes the object off the stack and leaves a null with the member names above it, so the
        // null is reached last and marks the end of the list.
        code.op(ACTION_ENUMERATE2);
        // Storing to register 0 leaves the name on the stack, where the comparison with null
        // consumes it. The stack therefore stays level on each pass, and the trace reads the name
        // back from the register. Both labels come from the loop argument, so two loops in one
        // block need different names.
        code.label(loop).storeRegister(0).push({nullptr}).op(ACTION_EQUALS2).branchIf(loop + "-done");
        code.push({PushItem::reg(0)}).trace().jump(loop);
        code.label(loop + "-done");
    }
};

}  // namespace

// trace("abc".length); trace(Math.max(1, 7)); trace(String.fromCharCode(72, 105));
// trace(math.PI); trace(new Date().getTime() % 1000); trace("abc".charAt(1));
TEST_F(LanguageBlocks, PrimitivesAndGlobalObjects) {
    As2Assembler code;
    code.push({"abc", "length"}).op(ACTION_GET_MEMBER).trace();
    // Arguments go on the stack last first, then their count, the object and the method name.
    // Pushing 7, 1, 2 thus calls max(1, 7).
    code.push({7, 1, 2, "Math"}).op(ACTION_GET_VARIABLE).push({"max"}).op(ACTION_CALL_METHOD).trace();
    code.push({105, 72, 2, "String"}).op(ACTION_GET_VARIABLE).push({"fromCharCode"}).op(ACTION_CALL_METHOD).trace();
    code.push({"math"}).op(ACTION_GET_VARIABLE).push({"PI"}).op(ACTION_GET_MEMBER).trace();
    // The new object lands on the stack before the argument count of getTime, so the 0 is pushed
    // after it and swapped beneath it to give the order a method call expects.
    code.push({0, "Date"}).op(ACTION_NEW_OBJECT).push({0}).op(ACTION_STACK_SWAP).push({"getTime"});
    code.op(ACTION_CALL_METHOD).push({1000}).op(ACTION_MODULO).trace();
    code.push({1, 1, "abc"}).push({"charAt"}).op(ACTION_CALL_METHOD).trace();
    code.end();
    run(code);
    // PI is written with 14 significant digits, and the "0" holds only when the time is a whole
    // number of seconds.
    EXPECT_EQ((std::vector<std::string>{"3", "7", "Hi", "3.1415926535898", "0", "b"}), traces());
}

// _global.mine = 1; for (k in _global) trace(k);
TEST_F(LanguageBlocks, ForInOverGlobalListsOnlyWhatScriptsAdd) {
    As2Assembler code;
    code.push({"_global"}).op(ACTION_GET_VARIABLE).push({"mine", 1}).op(ACTION_SET_MEMBER);
    code.push({"_global"}).op(ACTION_GET_VARIABLE);
    traceNames(code, "names");
    code.end();
    run(code);
    EXPECT_EQ(std::vector<std::string>{"mine"}, traces());
}

// o = {a: 1, b: 2}; ASSetPropFlags(o, <names>, set, clear...); for (k in o) trace(k);
// o.a = 5; trace(o.a);
TEST_F(LanguageBlocks, SetPropFlagsByMovieVersion) {
    struct Case {
        const char* what;
        int version;
        std::vector<PushItem> args;  // after the object, in call order
        bool hideFirst;              // both members hidden beforehand
        const char* listed;
        // What o.a reads after the script assigns 5 to it: "1" when the member was read-only, "5"
        // when the write went through.
        const char* a;
    };
    // In these rows bit 1 hides a member and bit 4 makes it read-only. The last row passes 12, and
    // 12 & 7 is 4, so it must behave like the read-only row.
    const Case cases[] = {
        {"no names, set 0: every member hidden", 6, {nullptr, 0}, false, "", "5"},
        {"the same in version 5 clears every flag", 5, {nullptr, 0}, true, "a b", "5"},
        {"read-only", 6, {nullptr, 4, 0}, false, "a b", "1"},
        {"hidden, then shown by clearing", 6, {nullptr, 0, 1}, true, "a b", "5"},
        {"set masked with 7", 6, {nullptr, 8 | 4, 0}, false, "a b", "1"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        m_host.clearLines();
        As2Assembler code;
        code.push({"o", "a", 1, "b", 2, 2}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
        if (row.hideFirst) {
            // Read from the top of the stack, this is ASSetPropFlags(o, null, 1, 0), which hides a
            // and b before the call under test.
            code.push({0, 1, nullptr, "o"}).op(ACTION_GET_VARIABLE);
            code.push({4, "ASSetPropFlags"}).op(ACTION_CALL_FUNCTION).op(ACTION_POP);
        }
        // Pushed from the last to the first so that the first argument ends on top, with the
        // object above them all.
        for (auto it = row.args.rbegin(); it != row.args.rend(); ++it) code.push({*it});
        code.push({"o"}).op(ACTION_GET_VARIABLE);
        code.push({static_cast<int>(row.args.size()) + 1, "ASSetPropFlags"}).op(ACTION_CALL_FUNCTION);
        code.op(ACTION_POP);
        code.push({"o"}).op(ACTION_GET_VARIABLE);
        traceNames(code, "names");
        code.push({"o"}).op(ACTION_GET_VARIABLE).push({"a", 5}).op(ACTION_SET_MEMBER);
        code.push({"o"}).op(ACTION_GET_VARIABLE).push({"a"}).op(ACTION_GET_MEMBER).trace();
        code.end();
        run(code, row.version);
        std::vector<std::string> lines = traces();
        // o.a is traced last in each row, so the final line is its value and the lines before it
        // are the listed names. No lines at all would make back() undefined.
        ASSERT_FALSE(lines.empty());
        const std::string a = lines.back();
        lines.pop_back();
        std::sort(lines.begin(), lines.end());
        std::string listed;
        for (const std::string& name : lines) listed += (listed.empty() ? "" : " ") + name;
        EXPECT_EQ(row.listed, listed);
        EXPECT_EQ(row.a, a);
    }

    // Named members only: a names object's string members name them; an array's
    // elements name nothing. A number as the object is logged.
    m_host.clearLines();
    As2Assembler code;
    code.push({"o", "a", 1, "b", 2, 2}).op(ACTION_INIT_OBJECT).op(ACTION_SET_VARIABLE);
    // Builds {x: "a"} with the set flags 1 beneath it. The value "a" picks the member, not the key
    // x, so a is hidden.
    code.push({1, "x", "a", 1}).op(ACTION_INIT_OBJECT).push({"o"}).op(ACTION_GET_VARIABLE);
    code.push({3, "ASSetPropFlags"}).op(ACTION_CALL_FUNCTION).op(ACTION_POP);
    // The same call with the array ["b"] must leave b visible.
    code.push({1, "b", 1}).op(ACTION_INIT_ARRAY).push({"o"}).op(ACTION_GET_VARIABLE);
    code.push({3, "ASSetPropFlags"}).op(ACTION_CALL_FUNCTION).op(ACTION_POP);
    code.push({"o"}).op(ACTION_GET_VARIABLE);
    traceNames(code, "names");
    code.push({1, 0, 5, 3, "ASSetPropFlags"}).op(ACTION_CALL_FUNCTION).op(ACTION_POP);
    code.end();
    run(code, 6);
    EXPECT_EQ(std::vector<std::string>{"b"}, traces());
    EXPECT_TRUE(logged("error: assetpropflags for NULL object\n"));
}

// a = [3, 1, 2]; a.sort(function (x, y) { for (;;) {} }); trace("after");
TEST_F(LanguageBlocks, AComparisonThatSpendsTheBudgetEndsTheSortWithEveryElement) {
    // Small enough that the endless comparison is stopped quickly.
    ActionRunState::current().setInstructionBudget(100000);
    As2Assembler forever;
    forever.label("spin").jump("spin");
    As2Assembler code;
    code.push({"a", 2, 1, 3, 3}).op(ACTION_INIT_ARRAY).op(ACTION_SET_VARIABLE);
    // The function has no name, so it stays on the stack as the one argument of sort.
    code.defineFunction("", {"x", "y"}, forever);
    code.push({1, "a"}).op(ACTION_GET_VARIABLE).push({"sort"});
    code.op(ACTION_CALL_METHOD).op(ACTION_POP);
    // The whole script must stop, not just the sort, so this text may not be traced.
    code.traceText("after");
    code.end();
    run(code);
    EXPECT_TRUE(logged("script stopped"));
    EXPECT_TRUE(traces().empty());
    const ASValue a = member("a");
    ASSERT_TRUE(a.toObject() && a.toObject()->is(AS_ARRAY));
    const ASArray& array = *static_cast<ASArray*>(a.toObject());
    std::vector<double> seen;
    for (int i = 0; i < array.size(); ++i) seen.push_back(array[i].toNumber());
    std::sort(seen.begin(), seen.end());
    // The order after a broken-off sort is left open. Sorting the copy checks that 1, 2 and 3 are
    // each still there exactly once.
    EXPECT_EQ((std::vector<double>{1, 2, 3}), seen);
}
