/*
 * Checks the suffix sort, the making and applying of binary patches, their error reports and their
 * Lua globals. Patches are exchanged with the installed bsdiff and bspatch programs in both
 * directions, so those programs have to be present. Damaged and unusual patches are built by hand
 * from chosen control triples, and the reference tool is run on most of these as well. Random
 * input comes from generators with fixed seeds, so a failing case can be repeated.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Classes/BinaryPatch.h"
#include "Classes/Bzip2Stream.h"
#include "Classes/LuaBinaryPatch.h"
#include "Classes/PatchFormat.h"
#include "Classes/SuffixSort.h"
#include "tests/Classes/LogRecorder.h"
#include "tests/Classes/LuaTestState.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

using Bytes = std::vector<uint8_t>;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::writeFile;

namespace {

// Takes one draw per byte and keeps its low eight bits. Since the callers seed the generator with
// a constant, an added or removed call changes the data of everything drawn after it.
Bytes randomBytes(std::mt19937& random, size_t size) {
    Bytes out(size);
    for (uint8_t& b : out) b = static_cast<uint8_t>(random());
    return out;
}

// old with some bytes changed, runs inserted and runs deleted at random places.
Bytes edited(const Bytes& old, std::mt19937& random, int edits) {
    Bytes out = old;
    // Deletions can empty the data, and the modulo below would then divide by zero, so the loop
    // ends early in that case.
    for (int i = 0; i < edits && !out.empty(); ++i) {
        size_t at = random() % out.size();
        switch (random() % 3) {
            case 0:
                // The bound is drawn anew at each step, so a run has 1 to 16 bytes, short ones
                // being more likely. XOR with a non-zero constant makes sure that a touched byte
                // really changes.
                for (size_t k = at; k < std::min(out.size(), at + 1 + random() % 16); ++k) out[k] ^= 0x5A;
                break;
            case 1: {
                // Inserts 1 to 200 random bytes in front of the chosen position.
                Bytes run = randomBytes(random, 1 + random() % 200);
                out.insert(out.begin() + static_cast<long>(at), run.begin(), run.end());
                break;
            }
            default:
                // Removes 1 to 300 bytes, cut off at the end of the data.
                out.erase(out.begin() + static_cast<long>(at),
                          out.begin() + static_cast<long>(std::min(out.size(), at + 1 + random() % 300)));
                break;
        }
    }
    return out;
}

int callDiff(const std::string& oldPath, const std::string& newPath, const std::string& patchPath,
             std::string* failure = nullptr) {
    // Laid out like a command line, with the program name in front, which is why the count is 4
    // for three paths.
    const char* argv[] = {"bsdiff", oldPath.c_str(), newPath.c_str(), patchPath.c_str()};
    return bsdiff(4, argv, failure);
}

int callPatch(const std::string& oldPath, const std::string& newPath, const std::string& patchPath,
              std::string* failure = nullptr) {
    const char* argv[] = {"bspatch", oldPath.c_str(), newPath.c_str(), patchPath.c_str()};
    return bspatch(4, argv, failure);
}

// A patch made by hand: triples, difference and extra bytes, declared new size.
Bytes handPatch(const std::vector<int64_t>& triples, const Bytes& diff, const Bytes& extra, int64_t newSize) {
    // The triples come as one flat list of eight-byte numbers, three to a triple: bytes to add
    // from the difference block, bytes to copy from the extra block, and how far to move the old
    // position afterwards.
    Bytes control(triples.size() * 8);
    for (size_t i = 0; i < triples.size(); ++i) patchformat::writeNumber(triples[i], control.data() + 8 * i);
    // Room for the header is set aside first and filled in last, because the compressed lengths
    // are known only after the streams have been appended behind it.
    Bytes patch(32, 0);
    std::string failure;
    EXPECT_TRUE(bzip2::compress(control.data(), control.size(), patch, failure));
    // The length is how much the patch has grown, that is the compressed size and not the size of
    // the control data.
    int64_t controlLength = static_cast<int64_t>(patch.size()) - 32;
    EXPECT_TRUE(bzip2::compress(diff.data(), diff.size(), patch, failure));
    int64_t diffLength = static_cast<int64_t>(patch.size()) - 32 - controlLength;
    EXPECT_TRUE(bzip2::compress(extra.data(), extra.size(), patch, failure));
    memcpy(patch.data(), "BSDIFF40", 8);
    patchformat::writeNumber(controlLength, patch.data() + 8);
    patchformat::writeNumber(diffLength, patch.data() + 16);
    // The caller's size goes in unchecked, so that a header can contradict its data. The extra
    // block has no length field; it is what remains after the other two.
    patchformat::writeNumber(newSize, patch.data() + 24);
    return patch;
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        // Skipping names that begin with a dot removes "." and "..", but also hides any other dot
        // file from the listings the tests compare.
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives no fixed order, so the names are sorted to be comparable with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest makes a new fixture for each test, so every test starts with its own TempDir and
// filesIn sees only what that test wrote.
class BinaryPatchTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return tmp.file(name); }
    testsupport::TempDir tmp;
};

}  // namespace

// Compares sortSuffixes with a plain std::sort of the suffix start positions, over inputs chosen
// for their repeats: none at all, a single byte, equal bytes, periodic data, and random data with
// many or few symbols.
TEST(SuffixSortTest, MatchesAPlainSortOfAllSuffixes) {
    std::mt19937 random(7);
    std::vector<Bytes> inputs = {{}, {5}, Bytes(300, 'a'), Bytes(1000, 0)};
    Bytes periodic;
    for (int i = 0; i < 2000; ++i) periodic.push_back("abcab"[i % 5]);
    inputs.push_back(periodic);
    // A Fibonacci word: repeats inside repeats at every scale.
    std::string a = "a", b = "ab";
    // The lengths grow as Fibonacci numbers, 2, 3, 5 and so on, and the first one to reach 3000 is
    // 4181.
    while (b.size() < 3000) {
        std::string next = b + a;
        a = b;
        b = next;
    }
    inputs.push_back(Bytes(b.begin(), b.end()));
    // Many short strings over two symbols: small groups sorted by selection.
    for (int i = 0; i < 300; ++i) {
        // The length is 0 to 39, so empty inputs can come up here too.
        Bytes data = randomBytes(random, random() % 40);
        for (uint8_t& c : data) c = "ab"[c % 2];
        inputs.push_back(data);
    }
    for (int i = 0; i < 40; ++i) {
        // Lengths go up to 2999. Inputs with an even number keep all byte values, those with an
        // odd number are reduced to two letters.
        Bytes data = randomBytes(random, random() % 3000);
        if (i % 2)
            for (uint8_t& b : data) b = "ab"[b % 2];  // few symbols: deep groups
        inputs.push_back(data);
    }
    for (const Bytes& data : inputs) {
        int32_t n = static_cast<int32_t>(data.size());
        // One entry more than there are bytes, because the empty suffix that starts at n is sorted
        // as well.
        std::vector<int32_t> index(data.size() + 1), rank(data.size() + 1);
        sortSuffixes(data.data(), n, index.data(), rank.data());
        std::vector<int32_t> expected(data.size() + 1);
        for (int32_t i = 0; i <= n; ++i) expected[i] = i;
        // A suffix that is a prefix of another sorts before it, so the empty one comes first:
        // "aba" gives 3, 2, 0, 1. All suffixes differ in length, so there are no ties and only one
        // order is right.
        std::sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
            return std::lexicographical_compare(data.begin() + a, data.end(), data.begin() + b, data.end());
        });
        ASSERT_EQ(index, expected) << "size " << n;
    }
}

TEST_F(BinaryPatchTest, PatchesAgreeWithTheDebianTools) {
    // A machine without the two programs fails the test here instead of skipping it.
    ASSERT_TRUE(testsupport::haveProgram("bsdiff") && testsupport::haveProgram("bspatch"));
    std::mt19937 random(42);
    Bytes big = randomBytes(random, 1 << 20);
    // Runs of text-like data give the scan long matches with small differences.
    for (size_t i = 0; i < big.size(); i += 4096)
        for (size_t k = i; k < std::min(big.size(), i + 1024); ++k) big[k] = "the quick brown fox "[k % 20];
    Bytes small = randomBytes(random, 5000);
    struct Pair {
        const char* name;
        Bytes oldData, newData;
    };
    // Elements of a braced list are evaluated from left to right, so the two calls of edited draw
    // from the generator in a fixed order. A new random pair placed between them would change the
    // data of the later one.
    const Pair pairs[] = {
        {"both empty", {}, {}},
        {"empty old", {}, small},
        {"empty new", small, {}},
        {"small edits", small, edited(small, random, 10)},
        {"1 MB with edits, inserts and deletes", big, edited(big, random, 300)},
        // bsdiff starts such a patch with a triple that only moves the old position.
        {"new starts with a later part of old", small,
         [&] {
             // The new data is old[3000..4999] followed by old[0..999], 3000 bytes in all, so the
             // first match lies far into the old file.
             Bytes out(small.begin() + 3000, small.end());
             out.insert(out.end(), small.begin(), small.begin() + 1000);
             return out;
         }()},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        writeFile(path("old"), pair.oldData);
        writeFile(path("new"), pair.newData);

        ASSERT_EQ(callDiff(path("old"), path("new"), path("ours.patch")), 0);
        // First direction: our patch has to be readable by the reference bspatch.
        ASSERT_EQ(runCommand("bspatch " + path("old") + " " + path("by-debian") + " " + path("ours.patch")), 0);
        EXPECT_TRUE(readFile(path("by-debian")) == pair.newData);

        // The reference bsdiff cannot map an empty file, so it makes no patch for those.
        if (!pair.oldData.empty() && !pair.newData.empty()) {
            ASSERT_EQ(runCommand("bsdiff " + path("old") + " " + path("new") + " " + path("debian.patch")), 0);
            // Second direction: a patch from the reference bsdiff is applied by our code.
            ASSERT_EQ(callPatch(path("old"), path("by-us"), path("debian.patch")), 0);
            EXPECT_TRUE(readFile(path("by-us")) == pair.newData);
        }

        // Last, our patch through our own bspatch. This covers the pairs with an empty file too,
        // which the second direction leaves out.
        ASSERT_EQ(callPatch(path("old"), path("round"), path("ours.patch")), 0);
        EXPECT_TRUE(readFile(path("round")) == pair.newData);
    }
    // An empty new file: a header and three empty streams.
    writeFile(path("old"), small);
    writeFile(path("new"), Bytes());
    ASSERT_EQ(callDiff(path("old"), path("new"), path("empty.patch")), 0);
    Bytes patch = readFile(path("empty.patch"));
    // The new size is the header's last number, at offset 24.
    EXPECT_EQ(patchformat::readNumber(patch.data() + 24), 0);
    // The complete listing also shows that no call left a temporary file behind, apart from dot
    // files, which filesIn doesn't report.
    EXPECT_EQ(filesIn(tmp.path()), (std::vector<std::string>{"by-debian", "by-us", "debian.patch", "empty.patch", "new",
                                                             "old", "ours.patch", "round"}));
}

// Every damaged patch has to give result 1, the same message in the failure string and in the log,
// and an output file that still holds its earlier contents.
TEST_F(BinaryPatchTest, CorruptPatchesFailAndLeaveTheOutputAlone) {
    std::mt19937 random(3);
    Bytes oldData = randomBytes(random, 20000);
    writeFile(path("old"), oldData);
    writeFile(path("new"), edited(oldData, random, 20));
    ASSERT_EQ(callDiff(path("old"), path("new"), path("good.patch")), 0);
    Bytes good = readFile(path("good.patch"));

    Bytes badMagic = good;
    // Only the last byte of the magic changes, so everything after it is still a good patch.
    badMagic[7] = '1';
    // The header stays whole and goes on stating the full lengths, while the data behind it ends
    // too soon.
    Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    Bytes negative = good;
    // Byte 15 is the last of the eight bytes of the control length, and its top bit is the sign.
    negative[15] |= 0x80;
    struct Case {
        const char* name;
        Bytes patch;
    };
    // The handmade entries each break one rule. For instance {8, 0, 0} adds 8 bytes to a file
    // declared as 4, {0, 9, 0} copies 9 into one of 8, and {2, 0, 0} yields 2 of 10 bytes before
    // the control block is used up.
    const Case cases[] = {
        {"20-byte patch", Bytes(good.begin(), good.begin() + 20)},
        {"bad magic", badMagic},
        {"stream cut short", truncated},
        {"negative block length", negative},
        {"triple adding past the new size", handPatch({8, 0, 0}, Bytes(8, 1), {}, 4)},
        {"triple copying past the new size", handPatch({0, 9, 0}, {}, Bytes(9, 1), 8)},
        {"negative copy length", handPatch({0, -1, 0}, {}, Bytes(1, 1), 8)},
        {"control block ends early", handPatch({2, 0, 0}, Bytes(2, 1), {}, 10)},
        {"difference block ends early", handPatch({6, 0, 0}, Bytes(2, 1), {}, 6)},
        {"declared size the data does not back", handPatch({1, 0, 0}, Bytes(1, 1), {}, 0x7FFFFFFF)},
        {"not bzip2 at all", [] {
             Bytes p(64, 'x');
             memcpy(p.data(), "BSDIFF40", 8);
             // The lengths fit, since 32 + 10 + 10 is less than 64, so a check of the header alone
             // doesn't refuse this patch; the block contents do.
             patchformat::writeNumber(10, p.data() + 8);
             patchformat::writeNumber(10, p.data() + 16);
             patchformat::writeNumber(10, p.data() + 24);
             return p;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("bad.patch"), c.patch);
        // Written again for each case, so that every case starts from known contents.
        writeFile(path("out"), std::string("previous"));
        // Created inside the loop, so the message found in it must come from this case and not
        // from an earlier one.
        LogRecorder log;
        std::string failure;
        EXPECT_EQ(callPatch(path("old"), path("out"), path("bad.patch"), &failure), 1);
        EXPECT_EQ(failure, "Corrupt patch");
        EXPECT_TRUE(log.contains("Corrupt patch"));
        EXPECT_EQ(testsupport::readText(path("out")), "previous");
        // The reference tool refuses the same patches.
        EXPECT_NE(runCommand("bspatch " + path("old") + " " + path("debian-out") + " " + path("bad.patch") +
                             " 2>/dev/null"),
                  0);
    }
    // The list has no "debian-out", so the reference tool wrote no output for these patches
    // either.
    EXPECT_EQ(filesIn(tmp.path()), (std::vector<std::string>{"bad.patch", "good.patch", "new", "old", "out"}));
}

TEST_F(BinaryPatchTest, EmptyTriplesOnlyGoAsFarAsTheWritingOnes) {
    writeFile(path("old"), std::string("ABCDEFGH"));
    // An empty triple first, then between writing ones: the shape bsdiff makes.
    writeFile(path("jumps.patch"), handPatch({0, 0, 4, 2, 0, -6, 0, 0, 2, 2, 1, 0}, Bytes(4, 0), Bytes(1, 'z'), 5));
    ASSERT_EQ(callPatch(path("old"), path("out"), path("jumps.patch")), 0);
    // Traced over "ABCDEFGH": the first triple moves from 0 to 4, the second adds zeros to "EF"
    // and goes from 6 back to 0, the third moves to 2, and the last yields "CD" and copies "z".
    EXPECT_EQ(testsupport::readText(path("out")), "EFCDz");
    ASSERT_EQ(runCommand("bspatch " + path("old") + " " + path("debian") + " " + path("jumps.patch")), 0);
    EXPECT_EQ(testsupport::readText(path("debian")), "EFCDz");

    // Two in a row are more than bsdiff ever writes.
    writeFile(path("twice.patch"), handPatch({0, 0, 5, 0, 0, 5, 1, 0, 0}, Bytes(1, 1), {}, 1));
    std::string failure;
    EXPECT_EQ(callPatch(path("old"), path("out"), path("twice.patch"), &failure), 1);
    EXPECT_EQ(failure, "Corrupt patch");

    // 269 bytes whose control block holds ten million triples of zeros for a 1-byte file.
    LuaTestState lua;
    luaopen_bsdiff(lua.L);
    // Clears whatever luaopen_bsdiff left on the stack; the tests reach the functions through
    // their global names.
    lua_settop(lua.L, 0);
    std::string patch = testsupport::sourceDir() + "/tests/Classes/patches/zero-progress.patch";
    // Makes sure the stored patch is the expected one before its outcome is judged.
    ASSERT_EQ(testsupport::readFile(patch).size(), 269u);
    ASSERT_EQ(lua.run("old, out, patch = '" + path("old") + "', '" + path("out") + "', '" + patch + "'"), "");
    LogRecorder log;
    // pcall returns false and the message, and select picks the message. Had the patch been
    // accepted, the result of bspatch would stand here instead.
    EXPECT_EQ(lua.value("select(2, pcall(bspatch, old, out, patch))"), "Corrupt patch");
    // The output still holds the result of the first patch, so neither of the two refused ones has
    // touched it.
    EXPECT_EQ(testsupport::readText(path("out")), "EFCDz");
}

TEST_F(BinaryPatchTest, OldPositionsOutsideTheOldFileKeepTheDifferenceBytes) {
    writeFile(path("old"), std::string("ABCD"));
    // 2 bytes over old[0..1], a jump to 12 (3 bytes past the end), back to -1 (one byte
    // before the start, then old[0..1]).
    writeFile(path("seek.patch"), handPatch({2, 0, 10, 3, 0, -16, 3, 0, 0}, Bytes(8, 1), {}, 8));
    ASSERT_EQ(callPatch(path("old"), path("ours"), path("seek.patch")), 0);
    // Each difference byte is 1. "AB" becomes "BC", the three positions from 12 on have no old
    // byte and stay 1, then position -1 gives 1 and old[0..1] gives "BC" again.
    Bytes expected = {'B', 'C', 1, 1, 1, 1, 'B', 'C'};
    EXPECT_TRUE(readFile(path("ours")) == expected);
    ASSERT_EQ(runCommand("bspatch " + path("old") + " " + path("debian") + " " + path("seek.patch")), 0);
    EXPECT_TRUE(readFile(path("debian")) == expected);
}

TEST_F(BinaryPatchTest, FileFailuresNameThePath) {
    writeFile(path("old"), std::string("old bytes"));
    writeFile(path("new"), std::string("new bytes"));
    // A valid patch is needed so that the later cases fail on the file they name and not on the
    // patch.
    ASSERT_EQ(callDiff(path("old"), path("new"), path("p")), 0);
    struct Case {
        const char* name;
        int result;
        std::string expected;
        std::string failure;
    };
    // The calls below fill in result and failure by index, so table and calls have to keep the
    // same order. The starting result 0 makes an entry without a call fail, as 1 is expected.
    Case cases[] = {
        {"missing old file (diff)", 0, path("nope") + ": No such file or directory", ""},
        {"missing new file (diff)", 0, path("nope") + ": No such file or directory", ""},
        {"patch in a missing folder", 0, path("no/dir/p") + ": No such file or directory", ""},
        {"missing patch", 0, "fopen(" + path("nope") + "): No such file or directory", ""},
        {"missing old file (patch)", 0, path("nope") + ": No such file or directory", ""},
        {"new file in a missing folder", 0, path("no/dir/out") + ": No such file or directory", ""},
        {"wrong argument count", 0, "usage: bspatch oldfile newfile patchfile", ""},
    };
    cases[0].result = callDiff(path("nope"), path("new"), path("p2"), &cases[0].failure);
    cases[1].result = callDiff(path("old"), path("nope"), path("p2"), &cases[1].failure);
    cases[2].result = callDiff(path("old"), path("new"), path("no/dir/p"), &cases[2].failure);
    cases[3].result = callPatch(path("old"), path("out"), path("nope"), &cases[3].failure);
    cases[4].result = callPatch(path("nope"), path("out"), path("p"), &cases[4].failure);
    cases[5].result = callPatch(path("old"), path("no/dir/out"), path("p"), &cases[5].failure);
    const char* three[] = {"bspatch", "a", "b"};
    // Created after the six file cases, so it records only the usage errors that follow.
    LogRecorder log;
    cases[6].result = bspatch(3, three, &cases[6].failure);
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, 1) << c.name;
        EXPECT_EQ(c.failure, c.expected) << c.name;
    }
    EXPECT_TRUE(log.contains("usage: bspatch oldfile newfile patchfile"));
    const char* none[] = {"bsdiff"};
    // No failure string is passed here, which leaves the return value and the log as the only
    // reports.
    EXPECT_EQ(bsdiff(1, none), 1);
    EXPECT_TRUE(log.contains("usage: bsdiff oldfile newfile patchfile"));
}

// From Lua a success returns 0, while a failure is raised as an error whose text is the message,
// which pcall catches so that the script can carry on.
TEST_F(BinaryPatchTest, LuaGlobalsRaiseTheMessageAndTheGameGoesOn) {
    LuaTestState lua;
    luaopen_bsdiff(lua.L);
    lua_settop(lua.L, 0);
    writeFile(path("old"), std::string("the old file's bytes"));
    writeFile(path("new"), std::string("the new file's bytes, longer"));
    // Twenty bytes are fewer than the 32 of the header, so this patch is refused as corrupt.
    writeFile(path("short.patch"), Bytes(20, 0));
    // The paths are pasted into Lua source between single quotes, which works as long as they
    // contain no quote or backslash.
    std::string setup = "old, new, dir = '" + path("old") + "', '" + path("new") + "', '" + tmp.path() + "'";
    ASSERT_EQ(lua.run(setup), "");
    EXPECT_EQ(lua.value("bsdiff(old, new, dir .. '/p')"), "0");
    EXPECT_EQ(lua.value("bspatch(old, dir .. '/out', dir .. '/p')"), "0");
    EXPECT_EQ(testsupport::readText(path("out")), "the new file's bytes, longer");

    EXPECT_EQ(lua.value("select(2, pcall(bspatch, old, dir .. '/out', dir .. '/short.patch'))"), "Corrupt patch");
    EXPECT_EQ(lua.value("select(2, pcall(bspatch, old, dir .. '/out'))"), "usage: bspatch oldfile newfile patchfile");
    EXPECT_EQ(lua.value("select(2, pcall(bsdiff))"), "usage: bsdiff oldfile newfile patchfile");
    EXPECT_THAT(lua.value("select(2, pcall(bspatch, old, {}, 'p'))"), isArgumentError("#2", "(string expected, got table)"));
    // Numbers are names too.
    ASSERT_EQ(lua.run("assert(bsdiff(old, new, dir .. '/' .. 12) == 0)"), "");
    EXPECT_EQ(testsupport::readFile(path("12")).size() > 32, true);
    // The failed calls above named this same output file, and it still holds what the successful
    // one wrote.
    EXPECT_EQ(testsupport::readText(path("out")), "the new file's bytes, longer");
}
