// The conformance tool: test settings, line comparison, and a run over a folder of movies
// made by the test writer with one movie of each outcome.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/As2Assembler.h"
#include "tests/support/Files.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"
#include "tools/conformance/Suite.h"

using namespace testsupport;

namespace {

std::vector<uint8_t> movieTracing(const std::vector<std::string>& lines, bool spin = false) {
    As2Assembler block;
    for (const std::string& line : lines) block.traceText(line);
    if (spin) block.label("top").jump("top");
    block.end();
    SwfWriter movie;
    movie.setFrameCount(2);
    movie.addTag(kTagDoAction, block.bytes());
    movie.addShowFrame();
    if (spin) movie.addTag(kTagDoAction, block.bytes());
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

void addCase(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& movie,
             const std::string& expected, const std::string& toml) {
    runCommand("mkdir -p '" + dir.file(name) + "'");
    writeFile(dir.file(name + "/test.swf"), movie);
    writeFile(dir.file(name + "/output.txt"), std::vector<uint8_t>(expected.begin(), expected.end()));
    writeFile(dir.file(name + "/test.toml"), std::vector<uint8_t>(toml.begin(), toml.end()));
}

std::string runTool(const std::string& arguments, int* status) {
    TempDir out;
    *status = runCommand("'" + std::string(CONFORMANCE_PROGRAM) + "' --swfrun '" + SWFRUN_PROGRAM + "' --jobs 4 " +
                         arguments + " >'" + out.file("out.txt") + "' 2>'" + out.file("err.txt") + "'");
    return readText(out.file("out.txt")) + readText(out.file("err.txt"));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ConformanceSuite, SettingsComeFromTheTopLevelKeys) {
    struct Row {
        const char* toml;
        int frames;
        bool knownFailure;
    };
    const Row rows[] = {
        {"num_frames = 3\n", 3, false},
        {"num_ticks=60\n", 60, false},
        {"num_ticks = 300 # may finish earlier\nknown_failure = true\n", 300, true},
        {"[player_options]\nnum_frames = 9\n", 1, false},
        {"known_failure = false\r\nnum_frames = 0\n", 1, false},
        {"", 1, false},
    };
    for (const Row& row : rows) {
        int frames = -1;
        bool knownFailure = true;
        conformance::readSettings(row.toml, &frames, &knownFailure);
        EXPECT_EQ(row.frames, frames) << row.toml;
        EXPECT_EQ(row.knownFailure, knownFailure) << row.toml;
    }
}

TEST(ConformanceSuite, OutputsAreComparedLineByLine) {
    struct Row {
        const char* actual;
        const char* expected;
        bool same;
    };
    const Row rows[] = {
        {"a\nb\n", "a\nb\n", true},  {"a\nb\n", "a\nb", true},     {"a\nb\n", "a\r\nb\r\n", true},
        {"", "", true},              {"a\n", "a\n\n", false},      {"a\nb\n", "b\na\n", false},
        {"a \n", "a\n", false},      {"\n", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.same, conformance::sameLines(row.actual, row.expected)) << row.actual << "|" << row.expected;
}

TEST(ConformanceTool, SortsEachMovieIntoItsColumnAndKeepsTheRatchet) {
    TempDir dir;
    addCase(dir, "avm1/passes", movieTracing({"hello", "world"}), "hello\nworld\n", "num_frames = 1\n");
    addCase(dir, "avm1/silent", movieTracing({}), "", "num_frames = 2\nknown_failure = true\n");
    addCase(dir, "avm1/differs", movieTracing({"hello"}), "goodbye\n", "num_frames = 1\n");
    std::vector<uint8_t> lzma = movieTracing({"x"});
    lzma[0] = 'Z';
    addCase(dir, "swf/lzma", lzma, "x\n", "");
    addCase(dir, "swf/picture", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "", "");
    TempDir lists;
    writeFile(lists.file("expected.txt"), std::vector<uint8_t>{'a', 'v', 'm', '1', '/', 'p', 'a', 's', 's', 'e', 's', '\n'});

    int status = -1;
    std::string out = runTool("--pass-list '" + lists.file("passing.txt") + "' --expect '" +
                                      lists.file("expected.txt") + "' '" + dir.path() + "'",
                                  &status);
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(contains(out, "pass    fail    crash   timeout outside\n")) << out;
    EXPECT_TRUE(contains(out, "\navm1/passes\n")) << out;
    EXPECT_TRUE(contains(out, "\n        avm1/differs\n")) << out;
    EXPECT_TRUE(contains(out, "\n        swf/picture\n")) << out;
    EXPECT_TRUE(contains(out, "\n                                swf/lzma\n")) << out;
    EXPECT_TRUE(contains(out, "5 movies: pass 2 fail 2 crash 0 timeout 0 outside 1\n")) << out;
    EXPECT_TRUE(contains(out, "passing movies that expect no trace: 1\n")) << out;
    EXPECT_TRUE(contains(out, "known failures that pass: 1\n")) << out;
    EXPECT_EQ("avm1/passes\navm1/silent\n", readText(lists.file("passing.txt")));

    // A listed movie that no longer passes fails the ratchet.
    writeFile(lists.file("expected.txt"), std::vector<uint8_t>{'s', 'w', 'f', '/', 'l', 'z', 'm', 'a', '\n'});
    out = runTool("--expect '" + lists.file("expected.txt") + "' '" + dir.path() + "'", &status);
    EXPECT_EQ(1, status);
    EXPECT_TRUE(contains(out, "no longer passes: swf/lzma")) << out;

    // So does a movie that runs out of time, listed or not.
    addCase(dir, "avm1/spins", movieTracing({"start"}, true), "start\n", "num_frames = 100000\n");
    out = runTool("--timeout 1 '" + dir.path() + "'", &status);
    EXPECT_EQ(1, status);
    EXPECT_TRUE(contains(out, "\n                        avm1/spins (guard)\n")) << out;
    EXPECT_TRUE(contains(out, "pass 2 fail 2 crash 0 timeout 1 outside 1\n")) << out;

    TempDir empty;
    runTool("'" + empty.path() + "'", &status);
    EXPECT_EQ(77, status);
}
