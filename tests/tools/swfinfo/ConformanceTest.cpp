// swfinfo over the conformance movies (see the README of that folder): none may crash,
// and every movie whose body is well formed must frame exactly: tag after tag from the
// end of the movie header to the header's file length, the last one End. Read as the
// player reads them, every "FWS" and "CWS" movie gives a definition whose lossless
// bitmaps equal a decoding of their tags in python.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ConformanceMovies.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tools/swfinfo/SwfDefs.h"
#include "tools/swfinfo/SwfInfo.h"

namespace fs = std::filesystem;

TEST(Conformance, EveryMovieReadsAndWellFormedOnesFrameExactly) {
    const std::string dir = testsupport::conformanceDir();
    if (dir.empty()) GTEST_SKIP() << "no shared/conformance folder next to the source tree";
    const std::vector<std::string> paths = testsupport::conformanceMovies(dir);
    ASSERT_GT(paths.size(), 100u);

    // Movies whose body is malformed on purpose, or cut short by their makers (a folder
    // names its test.swf), and files beside a movie that are not movies on purpose.
    const std::set<std::string> malformed = {
        "avm1/bad_swf_tag_past_eof",
        "avm2/doabc_is_eager",
        "swf/swf_length_too_short_no_second_frame",
        "from_shumway/as3-loader/bug1157243/empty/empty.swf",
        "from_shumway/as3-loader/bug1157243/invalid/invalid.swf",
    };
    // Their makers leave out the End tag of some movies; the player reads them to the end
    // of the body, and they must still frame exactly.
    const std::string noEnd = "no End tag before the end of the body";

    int wellFormed = 0;
    int withoutEnd = 0;
    int lzma = 0;
    for (const std::string& path : paths) {
        const fs::path relative = fs::path(path).lexically_relative(dir);
        const std::string name =
            relative.filename() == "test.swf" ? relative.parent_path().string() : relative.string();
        const swfinfo::Summary s = swfinfo::readSummary(path.c_str());
        if (s.signature == "ZWS") {
            ++lzma;
            continue;
        }
        if (malformed.count(name)) {
            EXPECT_FALSE(s.problems.empty()) << name;
            continue;
        }
        const bool endless = s.problems.size() == 1 && s.problems.front() == noEnd;
        ASSERT_TRUE(s.problems.empty() || endless) << name << ": " << s.problems.front();
        if (endless)
            ++withoutEnd;
        else
            ++wellFormed;
        ASSERT_FALSE(s.tags.empty()) << name;
        long long offset = s.firstTagOffset;
        for (const swfinfo::TagEntry& tag : s.tags) {
            ASSERT_EQ(offset, tag.offset) << name;
            offset += tag.headerLength + tag.length;
        }
        EXPECT_EQ(static_cast<long long>(s.fileLength), offset) << name;
        if (!endless) EXPECT_EQ(0, s.tags.back().code) << name;
    }
    // Besides the one malformed on purpose above, 25 movies of one contributed suite.
    EXPECT_EQ(25, withoutEnd);
    EXPECT_GT(wellFormed, 900);
    std::printf("%d well-formed movies and %d without an End tag framed exactly; %d LZMA movies reported "
                "unsupported; %zu malformed\n",
                wellFormed, withoutEnd, lzma, malformed.size());
}

TEST(Conformance, EveryMovieReadsIntoADefinitionWithTheOraclesBitmaps) {
    const std::string dir = testsupport::conformanceDir();
    if (dir.empty()) GTEST_SKIP() << "no shared/conformance folder next to the source tree";
    const std::vector<std::string> paths = testsupport::conformanceMovies(dir);
    ASSERT_GT(paths.size(), 100u);

    // The lossless bitmaps as python decodes them: "<path> <id> <size> <format> <crc>".
    testsupport::TempDir work;
    std::string list;
    for (const std::string& path : paths) list += path + "\n";
    testsupport::writeFile(work.file("paths.txt"), list);
    const std::string oracle = testsupport::sourceDir() + "/tests/tools/swfinfo/lossless_oracle.py";
    std::istringstream expected(testsupport::commandOutput("python3 '" + oracle + "' < '" + work.file("paths.txt") + "'"));
    std::map<std::string, std::vector<std::string>> oracleBitmaps;
    for (std::string line; std::getline(expected, line);) {
        std::istringstream fields(line);
        std::string path, id, size, format, crc;
        fields >> path >> id >> size >> format >> crc;
        oracleBitmaps[path].push_back(id + " " + size + " " + format + " " + crc);
    }
    ASSERT_GT(oracleBitmaps.size(), 10u) << "python3 is required for this test";

    swfinfo::DefinitionReader reader;
    int loaded = 0;
    int lzma = 0;
    int notSwf = 0;
    int bitmapsChecked = 0;
    for (const std::string& path : paths) {
        const swfinfo::Definitions d = reader.read(path.c_str());
        if (!d.loaded) {
            const std::vector<uint8_t> bytes = testsupport::readFile(path);
            const bool zws = bytes.size() >= 3 && std::string(bytes.begin(), bytes.begin() + 3) == "ZWS";
            if (zws)
                ++lzma;
            else
                ++notSwf;
            EXPECT_EQ(std::vector<std::string>{"MovieDefImpl::read() -- file does not start with a SWF header!"}, d.log)
                << path;
            continue;
        }
        ++loaded;
        std::vector<std::string> ours;
        for (const swfinfo::DefinitionEntry& e : d.dictionary)
            if (e.dictionary == "bitmap") ours.push_back(std::to_string(e.id) + " " + e.size + " " + e.pixels);
        for (const std::string& bitmap : oracleBitmaps[path]) {
            EXPECT_NE(ours.end(), std::find(ours.begin(), ours.end(), bitmap)) << path << ": " << bitmap;
            ++bitmapsChecked;
        }
    }
    // 28 ActionScript 3 movies and one of another suite are LZMA-compressed; two files
    // that a movie loads are not movies (an empty one and one of other bytes).
    EXPECT_EQ(29, lzma);
    EXPECT_EQ(2, notSwf);
    EXPECT_GT(loaded, 900);
    EXPECT_GT(bitmapsChecked, 10);
    std::printf("%d movies read into definitions, %d lossless bitmaps equal to python's decoding\n", loaded,
                bitmapsChecked);
}
