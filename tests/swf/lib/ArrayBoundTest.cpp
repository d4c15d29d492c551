// The bound on array sizes that movies name: a constructor's count, an index or key
// written far past the end, a name of digits. Past the bound nothing is made, one line is
// logged per execution, and the heap stays small; below it, growth costs the budget.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/vm/ActionCodes.h"
#include "swf/vm/ActionRunState.h"
#include "swf/vm/ExecutionLimits.h"
#include "tests/swf/core/CountingAllocator.h"
#include "tests/swf/vm/ActionFixture.h"

using namespace swf;
using testsupport::As2Assembler;
using testsupport::PushItem;

namespace {

const char kBoundLine[] = "would pass the limit of 16777216";

// The reproducer as it was found: one frame running new Array(170000000).
const std::vector<uint8_t> kArray170m = {
    0x46, 0x57, 0x53, 0x08, 0x3e, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5f, 0x00, 0x00, 0x0f, 0xa0,
    0x00, 0x00, 0x18, 0x01, 0x00, 0x23, 0x03, 0x96, 0x14, 0x00, 0x00, 0x62, 0x00, 0x07, 0x80, 0xfe,
    0x21, 0x0a, 0x07, 0x01, 0x00, 0x00, 0x00, 0x00, 0x41, 0x72, 0x72, 0x61, 0x79, 0x00, 0x40, 0x1d,
    0x96, 0x05, 0x00, 0x00, 0x6f, 0x6e, 0x65, 0x00, 0x26, 0x00, 0x40, 0x00, 0x00, 0x00,
};

class ArrayBound : public swftest::ActionFixture {
protected:
    void TearDown() override {
        ActionRunState::current().setInstructionBudget(kScriptInstructionBudget);
        ActionFixture::TearDown();
    }

    // Runs the first frame of a movie given whole.
    void runMovie(const std::vector<uint8_t>& bytes) {
        const std::string path = m_host.directory() + "/movie.swf";
        testsupport::writeFile(path, bytes);
        m_movie = player()->createMovie(path.c_str());
        ASSERT_NE(nullptr, m_movie.get_ptr());
        for (ExecuteTag* tag : m_movie->getPlaylist(0))
            if (tag->isActionTag()) tag->execute(m_clip.get_ptr());
    }

    int boundLines() const {
        int count = 0;
        for (const std::string& line : errors())
            if (line.find(kBoundLine) != std::string::npos) ++count;
        return count;
    }

    // a = new Array(count)
    static void newArray(As2Assembler& code, PushItem count) {
        code.push({"a", count, 1, "Array"}).op(ACTION_NEW_OBJECT).op(ACTION_SET_VARIABLE);
    }
    static void traceLength(As2Assembler& code) {
        code.push({"a"}).op(ACTION_GET_VARIABLE).push({"length"}).op(ACTION_GET_MEMBER).trace();
    }
};

}  // namespace

TEST_F(ArrayBound, TheReproducerAndALoopOfItStaySmall) {
    swftest::CountingAllocator heap;
    runMovie(kArray170m);
    EXPECT_EQ(1, boundLines());
    EXPECT_EQ(std::vector<std::string>{"one"}, traces());

    // Eight in one execution: still one line, and every array is empty.
    As2Assembler loop;
    loop.push({"i", 0}).op(ACTION_SET_VARIABLE);
    loop.label("top");
    newArray(loop, 170000000.0);
    loop.push({"i", "i"}).op(ACTION_GET_VARIABLE).op(ACTION_INCREMENT).op(ACTION_SET_VARIABLE);
    loop.push({"i"}).op(ACTION_GET_VARIABLE).push({8}).op(ACTION_LESS2).branchIf("top");
    traceLength(loop);
    loop.end();
    run(loop);
    EXPECT_EQ(2, boundLines());
    EXPECT_EQ((std::vector<std::string>{"one", "0"}), traces());
    EXPECT_LT(heap.peakBytes(), 8ll << 20);
}

TEST_F(ArrayBound, EveryWayOfGrowingStopsAtTheBound) {
    struct Case {
        const char* what;
        void (*write)(As2Assembler&);
        const char* length;
        int lines;
    };
    const Case cases[] = {
        {"a count one past the bound", [](As2Assembler& c) { newArray(c, 16777217); }, "0", 1},
        {"a count below it", [](As2Assembler& c) { newArray(c, 1000); }, "1000", 0},
        {"an index key at the bound",
         [](As2Assembler& c) {
             newArray(c, 0);
             c.push({"a"}).op(ACTION_GET_VARIABLE).push({16777216, 1}).op(ACTION_SET_MEMBER);
         },
         "0", 1},
        {"a key of 1e9",
         [](As2Assembler& c) {
             newArray(c, 0);
             c.push({"a"}).op(ACTION_GET_VARIABLE).push({1e9, 1}).op(ACTION_SET_MEMBER);
         },
         "0", 1},
        {"a name of digits past the bound",
         [](As2Assembler& c) {
             newArray(c, 0);
             c.push({"a"}).op(ACTION_GET_VARIABLE).push({"99999999999999999999", 1}).op(ACTION_SET_MEMBER);
         },
         "0", 1},
        {"an index below it",
         [](As2Assembler& c) {
             newArray(c, 0);
             c.push({"a"}).op(ACTION_GET_VARIABLE).push({"100", 1}).op(ACTION_SET_MEMBER);
         },
         "101", 0},
        {"a length write, which never grows an array",
         [](As2Assembler& c) {
             newArray(c, 2);
             c.push({"a"}).op(ACTION_GET_VARIABLE).push({"length", 1e9}).op(ACTION_SET_MEMBER);
         },
         "2", 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        m_host.clearLines();
        As2Assembler code;
        row.write(code);
        traceLength(code);
        code.end();
        run(code);
        EXPECT_EQ(std::vector<std::string>{row.length}, traces());
        EXPECT_EQ(row.lines, boundLines());
    }
}

TEST_F(ArrayBound, GrowthIsChargedToTheBudget) {
    // A million new elements cost more than a budget of 100,000 instructions: the
    // execution stops before the array is made.
    ActionRunState::current().setInstructionBudget(100000);
    swftest::CountingAllocator heap;
    As2Assembler code;
    newArray(code, 1000000);
    code.traceText("after");
    code.end();
    run(code);
    EXPECT_TRUE(logged("script stopped"));
    EXPECT_TRUE(traces().empty());
    EXPECT_LT(heap.peakBytes(), 4ll << 20);

    m_host.clearLines();
    As2Assembler small;
    newArray(small, 10000);
    traceLength(small);
    small.end();
    run(small);
    EXPECT_EQ(std::vector<std::string>{"10000"}, traces());
}
