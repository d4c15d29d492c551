// swfrun on movies made by the test writer: standard output is exactly the trace lines,
// the frame count is the one asked for, unreadable movies and a run the guard ends give
// their exit statuses, and --png draws the last frame through the GLES2 back end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GLView.h"
#include "swf/vm/ActionCodes.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/Files.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfTimelineWriter.h"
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
    // Twelve bytes: the file ends inside its frame rectangle.
    const std::vector<uint8_t> whole = tracingMovie(1);
    writeFile(dir.file("cut.swf"), std::vector<uint8_t>(whole.begin(), whole.begin() + 12));
    for (const char* name : {"lzma.swf", "picture.swf", "empty.swf", "missing.swf", "cut.swf"}) {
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
    EXPECT_NE(std::string::npos, readText(dir.file("errors.txt")).find("processor-time guard"));
}

namespace {

// A 2 x 2 DefineBitsLossless bitmap of one colour (format 5: a pad byte, then r, g, b).
Bytes solidBitmap(int id, uint8_t r, uint8_t g, uint8_t b) {
    Bytes pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {0, r, g, b});
    return losslessBody(id, 5, 2, 2, pixels);
}

// The 2 x 2 bitmap scaled to `side` pixels with its top-left corner at (x, y).
MatrixRecord placed(int side, int x, int y) {
    MatrixRecord matrix;
    matrix.hasScale = true;
    matrix.scaleX = matrix.scaleY = side / 2 * 0x10000;
    matrix.translateX = x * 20;
    matrix.translateY = y * 20;
    return matrix;
}

// A 200 x 100 stage on a blue-grey background: a red square (10..50) and a green square
// (90..150) masked by a white one (100..120).
std::vector<uint8_t> pictureMovie() {
    SwfWriter movie;
    movie.setFrameRect(0, 200 * 20, 0, 100 * 20);
    movie.addTag(kTagSetBackgroundColor, {0x20, 0x40, 0x60});
    movie.addTag(kTagDefineBitsLossless, solidBitmap(1, 255, 0, 0));
    movie.addTag(kTagDefineBitsLossless, solidBitmap(2, 255, 255, 255));
    movie.addTag(kTagDefineBitsLossless, solidBitmap(3, 0, 255, 0));
    PlaceRecord red;
    red.depth = 1;
    red.characterId = 1;
    red.matrix = placed(40, 10, 10);
    movie.addTag(kTagPlaceObject2, placeObject2Body(red));
    PlaceRecord mask;
    mask.depth = 2;
    mask.characterId = 2;
    mask.matrix = placed(20, 100, 50);
    mask.clipDepth = 3;
    movie.addTag(kTagPlaceObject2, placeObject2Body(mask));
    PlaceRecord green;
    green.depth = 3;
    green.characterId = 3;
    green.matrix = placed(60, 90, 40);
    movie.addTag(kTagPlaceObject2, placeObject2Body(green));
    movie.addTag(kTagDoAction, traceBlock("drawn"));
    movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

std::vector<int> pixelOf(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(Swfrun, APictureRunDrawsTheLastFrameOnTheBackgroundWithBitmapsAndMasks) {
    TempDir dir;
    writeFile(dir.file("movie.swf"), pictureMovie());
    int status = -1;
    const std::string out = run("--frames 2 --png '" + dir.file("out.png") + "' '" + dir.file("movie.swf") + "'",
                                &status, dir.file("errors.txt"));
    ASSERT_EQ(0, status) << readText(dir.file("errors.txt"));
    EXPECT_EQ("drawn\n", out);  // traces only: one frame traced, the second shows it again
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(engine::readPng(dir.file("out.png"), rgba, width, height));
    ASSERT_EQ(200, width);
    ASSERT_EQ(100, height);
    const std::vector<int> background = {0x20, 0x40, 0x60, 255};
    const std::vector<int> red = {255, 0, 0, 255};
    const std::vector<int> green = {0, 255, 0, 255};
    EXPECT_EQ(background, pixelOf(rgba, width, 5, 5));
    EXPECT_EQ(red, pixelOf(rgba, width, 30, 30));
    EXPECT_EQ(red, pixelOf(rgba, width, 11, 49));
    EXPECT_EQ(background, pixelOf(rgba, width, 51, 30));
    EXPECT_EQ(green, pixelOf(rgba, width, 110, 60));
    EXPECT_EQ(background, pixelOf(rgba, width, 95, 60));   // green outside the mask
    EXPECT_EQ(background, pixelOf(rgba, width, 130, 60));  // green outside the mask
    EXPECT_EQ(background, pixelOf(rgba, width, 110, 80));
    // The picture is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(255, rgba[i]);
}

TEST(Swfrun, APictureThatCannotBeMadeExitsWithThree) {
    TempDir dir;
    writeFile(dir.file("movie.swf"), pictureMovie());
    SwfWriter wide;
    wide.setFrameRect(0, 5000 * 20, 0, 10 * 20);
    wide.addShowFrame();
    wide.addEnd();
    writeFile(dir.file("wide.swf"), wide.fws());
    struct Row {
        std::string environment;
        std::string movie;
        std::string picture;
        std::string said;
    };
    const Row rows[] = {
        {"LIBGL_DRIVERS_PATH=/nonexistent ", "movie.swf", dir.file("a.png"), "no GL context"},
        {"", "wide.swf", dir.file("b.png"), "makes no picture"},
        {"", "movie.swf", dir.file("missing/folder/c.png"), "can't write the picture"},
    };
    for (const Row& row : rows) {
        const std::string errors = dir.file("errors.txt");
        const int code = runCommand(row.environment + "'" + SWFRUN_PROGRAM + "' --png '" + row.picture + "' '" +
                                    dir.file(row.movie) + "' >/dev/null 2>'" + errors + "'");
        EXPECT_EQ(3, code) << row.movie << " " << row.said;
        EXPECT_NE(std::string::npos, readText(errors).find(row.said)) << readText(errors);
    }
}
