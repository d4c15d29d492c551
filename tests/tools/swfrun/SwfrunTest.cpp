// swfrun on movies made by the test writer: standard output is exactly the trace lines,
// the frame count is the one asked for, unreadable movies and a run the guard ends give
// their exit statuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf/vm/ActionCodes.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/Files.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

std::vector<uint8_t> traceBlock(const std::string& text) {
    As2Assembler block;
    block.traceText(text);
    block.end();
    return block.bytes();
}

// `frames` frames, each tracing "frame <n>"; the first one also logs through the player
// (a tag without loader) and traces two lines at once.
std::vector<uint8_t> tracingMovie(int frames) {
    SwfWriter movie;
    movie.setFrameCount(static_cast<uint16_t>(frames));
    movie.addTag(kTagProtect);
    movie.addTag(250, {1, 2, 3});
    movie.addTag(kTagDoAction, traceBlock("two\nlines"));
    for (int i = 1; i <= frames; ++i) {
        movie.addTag(kTagDoAction, traceBlock("frame " + std::to_string(i)));
        movie.addShowFrame();
    }
    movie.addEnd();
    return movie.cws();
}

// Runs swfrun once; standard output is the result, standard error goes to `errors`.
std::string run(const std::string& arguments, int* status = nullptr, const std::string& errors = "/dev/null") {
    TempDir dir;
    const std::string out = dir.file("out.txt");
    const int code =
        runCommand("'" + std::string(SWFRUN_PROGRAM) + "' " + arguments + " >'" + out + "' 2>'" + errors + "'");
    if (status) *status = code;
    return readText(out);
}

}  // namespace

TEST(Swfrun, StandardOutputHoldsExactlyTheTracesOfTheFramesAskedFor) {
    TempDir dir;
    writeFile(dir.file("movie.swf"), tracingMovie(4));
    const std::string movie = "'" + dir.file("movie.swf") + "'";
    EXPECT_EQ("two\nlines\nframe 1\n", run(movie));
    EXPECT_EQ("two\nlines\nframe 1\nframe 2\nframe 3\n", run("--frames 3 " + movie));
    // A playing movie loops: frame 1 comes again after frame 4.
    EXPECT_EQ("two\nlines\nframe 1\nframe 2\nframe 3\nframe 4\ntwo\nlines\nframe 1\n", run("--frames 5 " + movie));
    int status = -1;
    run("--frames 2 " + movie, &status, dir.file("errors.txt"));
    EXPECT_EQ(0, status);
    // The player's own logging went to standard error.
    EXPECT_NE(std::string::npos, readText(dir.file("errors.txt")).find("250"));
}

TEST(Swfrun, UnreadableMoviesExitWithOne) {
    TempDir dir;
    std::vector<uint8_t> zws = tracingMovie(1);
    zws[0] = 'Z';
    writeFile(dir.file("lzma.swf"), zws);
    writeFile(dir.file("picture.swf"), std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    writeFile(dir.file("empty.swf"), std::vector<uint8_t>{});
    for (const char* name : {"lzma.swf", "picture.swf", "empty.swf", "missing.swf"}) {
        int status = -1;
        EXPECT_EQ("", run("'" + dir.file(name) + "'", &status)) << name;
        EXPECT_EQ(1, status) << name;
    }
    int status = -1;
    run("--frames 0 '" + dir.file("lzma.swf") + "'", &status);
    EXPECT_EQ(64, status);
    run("", &status);
    EXPECT_EQ(64, status);
}

TEST(Swfrun, TheWallClockGuardEndsARunThatTakesTooLong) {
    // Every frame spins until the action budget stops it.
    As2Assembler spin;
    spin.label("top").jump("top").end();
    SwfWriter movie;
    movie.setFrameCount(2);
    movie.addTag(kTagDoAction, traceBlock("started"));
    movie.addTag(kTagDoAction, spin.bytes());
    movie.addShowFrame();
    movie.addTag(kTagDoAction, spin.bytes());
    movie.addShowFrame();
    movie.addEnd();
    TempDir dir;
    writeFile(dir.file("spin.swf"), movie.fws());
    int status = -1;
    const std::string out = run("--frames 100000 --timeout 1 '" + dir.file("spin.swf") + "'", &status,
                                dir.file("errors.txt"));
    EXPECT_EQ(2, status);
    EXPECT_EQ("started\n", out);  // what was traced before the guard stays
    EXPECT_NE(std::string::npos, readText(dir.file("errors.txt")).find("wall-clock guard"));
}
