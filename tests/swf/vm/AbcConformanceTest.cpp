// The plain and zlib-compressed ActionScript 3 conformance movies (see the README of that
// folder) loaded by the player: every DoABC block is accepted and registers every class it
// defines; the block made malformed on purpose is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "swf/vm/ASClass.h"
#include "swf/vm/ASClassManager.h"
#include "tests/support/ConformanceMovies.h"
#include "tests/swf/vm/AbcTestSupport.h"

namespace fs = std::filesystem;
using namespace swf;

namespace {

class AbcConformance : public swftest::AbcFixture {};

}  // namespace

TEST_F(AbcConformance, EveryBlockOfThePlainAndCompressedMoviesReads) {
    const std::string dir = testsupport::conformanceDir();
    if (dir.empty()) GTEST_SKIP() << "no shared/conformance folder next to the source tree";
    // LZMA-compressed movies are outside the format.
    const std::vector<std::string> paths = testsupport::readableConformanceMovies(dir + "/avm2");

    // Movies whose block the reference refuses too (a method with two bodies), by folder
    // and file: the compiler's own output beside such a movie is well formed and reads.
    const std::set<std::string> malformed = {"verify_method_info_duplicate/test.swf"};

    int blocks = 0;
    int classes = 0;
    int refused = 0;
    for (const std::string& path : paths) {
        const std::string name = fs::path(path).parent_path().filename().string();
        const std::string file = name + "/" + fs::path(path).filename().string();

        // Each movie has a player of its own, as it would in the runtime.
        smart_ptr<Player> moviePlayer = new Player();
        m_host.clearLines();
        smart_ptr<MovieDefImpl> movie = moviePlayer->createMovie(path.c_str());
        ASSERT_TRUE(movie) << name;
        if (malformed.count(file)) {
            EXPECT_TRUE(logged("refused")) << file;
            ++refused;
            continue;
        }
        for (const auto& line : m_host.lines()) {
            if (line.text.find("ABC block") != std::string::npos) ADD_FAILURE() << name << ": " << line.text;
        }
        ASClassManager& manager = moviePlayer->getAS3Engine();
        for (int b = 0; b < movie->getABCCount(); ++b) {
            abc_def* block = movie->getABC(b);
            ++blocks;
            for (int i = 0; i < block->getInstanceCount(); ++i) {
                const int className = block->getInstanceInfo(i)->m_name;
                EXPECT_NE(nullptr, manager.findClass(block->getMultiNamespace(className),
                                                     block->getMultinameName(className), false))
                    << name << ": " << block->getMultinameName(className).c_str();
                ++classes;
            }
        }
    }
    EXPECT_GT(blocks, 700);
    EXPECT_EQ(int(malformed.size()), refused);
    std::printf("%d blocks read, %d classes registered, %d malformed blocks refused\n", blocks, classes, refused);
}
