// swfrun draws the movies that ask for the most work or memory their bytes allow (written
// small here): each plays to its end inside the guard and draws its picture. With
// GC_WRITE_HOSTILE_MOVIES=DIR the full-size movies are written into DIR as well, for
// measuring the optimised build with /usr/bin/time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/SwfHostileWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"

using namespace testsupport;

namespace {

constexpr int kDefineShape3 = 32;

typedef std::vector<std::pair<std::string, Bytes>> NamedMovies;

// The movies at a size: 1 is full size, larger divisors make them smaller.
NamedMovies hostileMovies(int divisor) {
    return {
        {"deep-curves.swf", shapeMovie(kDefineShape3, deepCurvesShape(1, 200 / divisor), 16000.0)},
        {"star.swf", shapeMovie(kDefineShape3, starShape(1, 3001 / divisor | 1))},
        {"script-lines.swf", scriptedLinesMovie(20000 / divisor)},
        {"many-runs.swf", shapeMovie(kDefineShape3, manyRunsShape(1, 20000 / divisor))},
        {"many-groups.swf", shapeMovie(kDefineShape3, manyGroupsShape(1, 20000 / divisor))},
        {"morphs.swf", morphInstancesMovie(400 / divisor)},
        {"bitmaps.swf", hugeBitmapsMovie(40 / divisor, 4096 / divisor)},
        {"one-shape-font.swf", fontMovie(kTagDefineFont, oneShapeFontBody(1, 28000 / divisor, longGlyph(6000)))},
        {"overlapping-glyphs.swf", fontMovie(48, overlappingGlyphsFont2Body(1, 2000 / divisor, 16384))},
    };
}

}  // namespace

TEST(HostileMovies, EachPlaysInsideTheGuardAndDrawsItsPicture) {
    if (const char* out = std::getenv("GC_WRITE_HOSTILE_MOVIES")) {
        for (const auto& movie : hostileMovies(1)) writeFile(std::string(out) + "/" + movie.first, movie.second);
    }
    TempDir dir;
    for (const auto& movie : hostileMovies(20)) {
        SCOPED_TRACE(movie.first);
        const std::string path = dir.file(movie.first);
        writeFile(path, movie.second);
        const std::string command = "'" + std::string(SWFRUN_PROGRAM) + "' --frames 2 --png '" +
                                    dir.file("picture.png") + "' '" + path + "' >/dev/null 2>'" +
                                    dir.file("errors.txt") + "'";
        EXPECT_EQ(0, runCommand(command)) << readText(dir.file("errors.txt"));
    }
}
