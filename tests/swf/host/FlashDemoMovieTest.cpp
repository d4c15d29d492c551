// The demo game's Flash movie is checked in beside its script; it must be what its writer
// (tests/support/FlashDemoMovie.cpp) writes. After changing the writer, run this test
// with GC_WRITE_DEMO_MOVIE=1 to write the file anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/FlashDemoMovie.h"

namespace {

TEST(FlashDemoMovieTest, TheCheckedInMovieIsWhatItsWriterWrites) {
    const std::string path = testsupport::sourceDir() + "/examples/demo/ui/flash.swf";
    const std::vector<uint8_t> written = testsupport::flashDemoMovie();
    if (std::getenv("GC_WRITE_DEMO_MOVIE")) testsupport::writeFile(path, written);
    EXPECT_EQ(testsupport::readFile(path), written)
        << path << " differs from tests/support/FlashDemoMovie.cpp; run with GC_WRITE_DEMO_MOVIE=1 to rewrite it";
}

}  // namespace
