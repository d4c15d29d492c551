// The ActionScript 3 conformance movies (see the README of that folder) run by the
// interpreter: the entry script of each movie's bytecode block, with "trace" recording
// its texts. Whatever a movie's code does, it runs to its end or to the budget without a
// fault the sanitisers see; the movies that need nothing but what this machine has print
// what the reference printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "swf/core/ASEnvironment.h"
#include "swf/core/CallMethod.h"
#include "swf/core/FunctionCall.h"
#include "swf/vm/AS3Function.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"
#include "swf/vm/ActionRunState.h"
#include "tests/support/ConformanceMovies.h"
#include "tests/support/Files.h"
#include "tests/swf/vm/AbcTestSupport.h"

namespace fs = std::filesystem;
using namespace swf;

namespace {

std::vector<std::string>& traces() {
    static std::vector<std::string> s_lines;
    return s_lines;
}

void recordTrace(const FunctionCall& call) {
    String buffer;
    traces().push_back(call.arg(0).toString(buffer).c_str());
}

std::vector<std::string> expectedLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(testsupport::readText(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class AS3Conformance : public swftest::AbcFixture {
protected:
    void SetUp() override {
        swftest::AbcFixture::SetUp();
        m_budget = ActionRunState::current().getInstructionBudget();
        // Enough for every movie's own work; endless loops end soon.
        ActionRunState::current().setInstructionBudget(200000);
    }
    void TearDown() override {
        ActionRunState::current().setInstructionBudget(m_budget);
        swftest::AbcFixture::TearDown();
    }
    int64_t m_budget = 0;
};

}  // namespace

TEST_F(AS3Conformance, EveryEntryScriptRunsAndTheMoviesWithinReachPrintTheirOutput) {
    const std::string dir = testsupport::conformanceDir();
    if (dir.empty()) GTEST_SKIP() << "no shared/conformance folder next to the source tree";
    // LZMA-compressed movies are outside the format.
    const std::vector<std::string> paths = testsupport::readableConformanceMovies(dir + "/avm2");

    // Movies whose output needs only the instructions, the class model and trace (most
    // print from a document class that needs the display classes, or from natives).
    const std::set<std::string> withinReach = {"array_access_oob_interpreter", "slot_disp_id_shared_numbering",
                                               "space_justifier_clone"};

    int ran = 0;
    std::vector<std::string> passing;
    for (const std::string& path : paths) {
        const std::string name = fs::path(path).parent_path().filename().string();

        smart_ptr<Player> moviePlayer = new Player();
        smart_ptr<MovieDefImpl> movie = moviePlayer->createMovie(path.c_str());
        if (!movie || !movie->getABC()) continue;
        moviePlayer->setAS3(true);
        ASPackage* topLevel = moviePlayer->getAS3Engine().findPackage(String(), false);
        ASSERT_NE(nullptr, topLevel);
        topLevel->registerFunction(String("trace"), ASValue(new ASCppFunction(moviePlayer.get_ptr(), &recordTrace)));

        traces().clear();
        for (int b = 0; b < movie->getABCCount(); ++b) {
            AS3Function* entry = movie->getABC(b)->getEntryScript();
            if (!entry) continue;
            ASEnvironment env(moviePlayer.get_ptr(), 0);
            // As the movie runs it: on the entry record's global.
            const ASValue self(movie->getABC(b)->getEntryGlobal());
            call_method(ASValue(entry), &env, self, 0, 0, "<Entry Script>");
        }
        ++ran;
        const std::string output = fs::path(path).parent_path().string() + "/output.txt";
        if (fs::exists(output) && traces() == expectedLines(output)) passing.push_back(name);
        if (withinReach.count(name)) EXPECT_EQ(expectedLines(output), traces()) << name;
    }
    EXPECT_GT(ran, 500);
    std::printf("%d entry scripts run; %zu movies print their expected output:", ran, passing.size());
    for (const std::string& name : passing) std::printf(" %s", name.c_str());
    std::printf("\n");
}
