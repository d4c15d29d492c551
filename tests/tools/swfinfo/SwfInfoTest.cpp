// swfinfo on movies made by the test writer, plain and compressed, well formed and not.

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include <zlib.h>

#include "tests/support/SwfRecordWriter.h"
#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"
#include "tools/swfinfo/SwfInfo.h"

using namespace testsupport;

namespace {

// Builds movies in memory, writes them to a temporary folder and checks what swfinfo makes of
// them, first through readSummary and then through the program's printed text and exit status.
// summaryOf takes bytes to a Summary, and problemsOf and tagsEqual turn that into something an
// assertion can use. This movie is the well-formed base that many cases copy, cut or damage. Its
// tag order, sizes, frame rectangle, rate and frame count are repeated as expected values in the
// tests below, so a change here has to be carried there. No state is shared between tests.
SwfWriter sampleMovie() {
    SwfWriter movie;
    movie.setVersion(10);
    movie.setFrameRect(0, 11000, 0, 8000);
    movie.setFrameRate(24);
    movie.setFrameCount(2);
    movie.addTag(kTagFileAttributes, {0x08, 0, 0, 0});
    SwfBitWriter colour;
    writeRgb(colour, 0x33, 0x66, 0x99);
    movie.addTag(kTagSetBackgroundColor, colour.bytes());
    movie.addTag(kTagDoAction, std::vector<uint8_t>(200, 0x96));  // long header by size
    movie.addTag(kTagFrameLabel, {'a', 0}, true);                 // long header by choice
    movie.addShowFrame();
    movie.addShowFrame();
    movie.addEnd();
    return movie;
}

// Goes through a real file because readSummary takes a path, not bytes.
swfinfo::Summary summaryOf(const std::vector<uint8_t>& bytes) {
    TempDir dir;
    writeFile(dir.file("movie.swf"), bytes);
    return swfinfo::readSummary(dir.file("movie.swf").c_str());
}

// One problem per line, and an empty string when there are none. It serves both as the failure
// message and as the text searched for an expected problem.
std::string problemsOf(const swfinfo::Summary& s) {
    std::string text;
    for (const std::string& p : s.problems) text += p + "\n";
    return text;
}

// The sizes are compared first, so that indexing b by a's positions stays in range.
bool tagsEqual(const swfinfo::Summary& a, const swfinfo::Summary& b) {
    if (a.tags.size() != b.tags.size()) return false;
    for (size_t i = 0; i < a.tags.size(); ++i) {
        const auto& x = a.tags[i];
        const auto& y = b.tags[i];
        if (x.code != y.code || x.length != y.length || x.offset != y.offset || x.headerLength != y.headerLength)
            return false;
    }
    return true;
}

}  // namespace

TEST(SwfInfo, ReadsTheHeaderAndTags) {
    const std::vector<uint8_t> file = sampleMovie().fws();
    const swfinfo::Summary s = summaryOf(file);
    EXPECT_TRUE(s.problems.empty()) << problemsOf(s);
    EXPECT_EQ("FWS", s.signature);
    EXPECT_EQ(10, s.version);
    EXPECT_EQ(file.size(), s.fileLength);
    // The writer takes twips, 20 to a pixel, and the summary holds pixels: 11000 / 20 = 550 and
    // 8000 / 20 = 400.
    EXPECT_FLOAT_EQ(550, s.frameRect.m_x_max);
    EXPECT_FLOAT_EQ(400, s.frameRect.m_y_max);
    EXPECT_FLOAT_EQ(24, s.frameRate);
    EXPECT_EQ(2, s.frameCount);

    const int codes[] = {69, 9, 12, 43, 1, 1, 0};
    const int lengths[] = {4, 3, 200, 2, 0, 0, 0};
    // A two-byte header has six bits for the length, with 63 meaning that four more bytes hold it.
    // So 200 needs 2 + 4 = 6 bytes, while the two-byte label has 6 only because the writer was
    // told to use the long form.
    const int headers[] = {2, 2, 6, 6, 2, 2, 2};
    // Stops the test on a wrong count, since the loop below indexes seven tags.
    ASSERT_EQ(7u, s.tags.size());
    // Each tag must start where the one before it ended: the 200-byte action tag, for instance,
    // moves the offset on by 206.
    int offset = s.firstTagOffset;
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(codes[i], s.tags[i].code) << i;
        EXPECT_EQ(lengths[i], s.tags[i].length) << i;
        EXPECT_EQ(headers[i], s.tags[i].headerLength) << i;
        EXPECT_EQ(offset, s.tags[i].offset) << i;
        offset += s.tags[i].headerLength + s.tags[i].length;
    }
    // The End tag finishes on the file's last byte, so the listing has left no bytes unaccounted
    // for.
    EXPECT_EQ(static_cast<int>(file.size()), offset);
}

TEST(SwfInfo, CompressedTwinListsTheSameTags) {
    const SwfWriter movie = sampleMovie();
    const swfinfo::Summary plain = summaryOf(movie.fws());
    const swfinfo::Summary packed = summaryOf(movie.cws());
    EXPECT_TRUE(packed.problems.empty()) << problemsOf(packed);
    EXPECT_EQ("CWS", packed.signature);
    // The length and the offsets count bytes of the uncompressed movie, so they match the plain
    // twin although the packed file has another size.
    EXPECT_EQ(plain.fileLength, packed.fileLength);
    EXPECT_EQ(plain.firstTagOffset, packed.firstTagOffset);
    EXPECT_TRUE(tagsEqual(plain, packed));
}

TEST(SwfInfo, MalformedFilesEndCleanlyWithAReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* problem;  // a piece of the first problem reported
    };
    std::vector<Case> cases;
    const std::vector<uint8_t> good = sampleMovie().fws();

    cases.push_back({"empty", {}, "too short for a SWF header"});
    cases.push_back({"gif", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a SWF file"});
    cases.push_back({"lzma", {'Z', 'W', 'S', 13, 100, 0, 0, 0, 0, 0, 0, 0}, "LZMA"});
    // The declared length, 8, agrees with the file's size, which leaves the absent frame rectangle
    // as the thing to report.
    cases.push_back({"header only", {'F', 'W', 'S', 10, 8, 0, 0, 0}, "ends inside the movie header"});
    cases.push_back({"tiny length", {'F', 'W', 'S', 10, 3, 0, 0, 0, 0}, "shorter than the header"});
    // Byte 60 lies inside the 200-byte action tag, so both the file and a tag are cut short.
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 60), "the header says"});

    SwfWriter longer = sampleMovie();
    // Only the length field is altered; the tags stay whole. The plain and compressed forms are
    // expected to word the mismatch differently.
    longer.setDeclaredLength(100000);
    cases.push_back({"declared too long", longer.fws(), "the header says 100000 bytes"});
    cases.push_back({"compressed declared too long", longer.cws(), "but the header says 100000"});
    SwfWriter shorter = sampleMovie();
    shorter.setDeclaredLength(40);
    cases.push_back({"declared too short", shorter.fws(), "past the 40 the header declares"});

    SwfWriter huge;
    // The first two bytes, low byte first, are 0x033F: 0x033F >> 6 is 12 and the low six bits are
    // 63, which announces the four-byte length. Adding that length to any positive offset would
    // overflow a 32-bit int.
    huge.addRaw({0x3F, 0x03, 0xFF, 0xFF, 0xFF, 0x7F});  // code 12, length 2^31 - 1
    huge.addEnd();
    cases.push_back({"huge tag length", huge.fws(), "cut to fit"});
    cases.push_back({"huge tag length compressed", huge.cws(), "cut to fit"});

    SwfWriter negative;
    // The same header with only the top bit of the length set, which is negative when read as a
    // signed 32-bit number.
    negative.addRaw({0x3F, 0x03, 0x00, 0x00, 0x00, 0x80});  // length -2^31
    negative.addEnd();
    cases.push_back({"negative tag length", negative.fws(), "negative length"});

    SwfWriter zeros;
    // Each tag is just its two header bytes, so a reader that advanced by the length alone would
    // never move on.
    for (int i = 0; i < 5000; ++i) zeros.addTag(77);  // zero-length tags, no End
    cases.push_back({"zero-length tags", zeros.fws(), "no End tag"});

    SwfWriter early;
    early.addEnd();
    early.addTag(9, {1, 2, 3});
    cases.push_back({"early End", early.fws(), "End tag at offset"});

    std::vector<uint8_t> corruptZlib = sampleMovie().cws();
    // Bytes 0 to 11 are kept: the eight-byte movie header and the first four of the zlib stream.
    // The stream therefore opens properly and goes wrong further in.
    for (size_t i = 12; i < corruptZlib.size(); ++i) corruptZlib[i] ^= 0x5A;
    cases.push_back({"corrupt zlib", corruptZlib, ""});

    for (const Case& c : cases) {
        const swfinfo::Summary s = summaryOf(c.bytes);
        ASSERT_FALSE(s.problems.empty()) << c.name;
        // The piece is looked for in all the problems joined together, so its place among them
        // doesn't matter.
        EXPECT_NE(std::string::npos, problemsOf(s).find(c.problem)) << c.name << ":\n" << problemsOf(s);
    }
}

TEST(SwfInfo, RandomCorruptionNeverCrashes) {
    const std::vector<std::vector<uint8_t>> originals = {sampleMovie().fws(), sampleMovie().cws()};
    // A fixed seed gives the same sequence on each run, so the round number printed by a failure
    // is enough to reproduce it.
    std::mt19937 random(2024);
    TempDir dir;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = originals[round % 2];
        const int flips = 1 + static_cast<int>(random() % 8);
        // The mask is 1 to 255, never 0, so each flip really changes the byte it hits.
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        // About one round in four is also cut, to anything from zero bytes to one less than the
        // whole. No problem is demanded afterwards, as a flip may leave a valid movie.
        if (random() % 4 == 0) bytes.resize(random() % bytes.size());
        writeFile(dir.file("movie.swf"), bytes);
        const swfinfo::Summary s = swfinfo::readSummary(dir.file("movie.swf").c_str());
        // Whatever was listed stays inside the file as declared.
        for (const auto& tag : s.tags) {
            ASSERT_GE(tag.length, 0) << round;
            // A negative offset becomes a huge unsigned number and fails here too.
            ASSERT_LT(static_cast<unsigned>(tag.offset), s.fileLength) << round;
            // A tag whose header itself crosses the declared end is exempt from the body check:
            // with a length of 100, a six-byte header at 98 is skipped, but a two-byte one there
            // must have length 0.
            if (tag.offset + tag.headerLength <= static_cast<long long>(s.fileLength))
                ASSERT_LE(static_cast<long long>(tag.offset) + tag.headerLength + tag.length,
                          static_cast<long long>(s.fileLength))
                    << round;
        }
    }
}

TEST(SwfInfo, ProgramOutputAndExitStatus) {
    TempDir dir;
    writeFile(dir.file("good.swf"), sampleMovie().cws());
    writeFile(dir.file("bad.swf"), std::vector<uint8_t>{'F', 'W', 'S'});
    const std::string program = SWFINFO_PROGRAM;

    const std::string out = commandOutput("'" + program + "' '" + dir.file("good.swf") + "'");
    EXPECT_NE(std::string::npos, out.find("signature    CWS (zlib-compressed)"));
    EXPECT_NE(std::string::npos, out.find("frame rect   x 0 .. 550, y 0 .. 400 px (550 x 400)"));
    EXPECT_NE(std::string::npos, out.find("frame rate   24"));
    EXPECT_NE(std::string::npos, out.find("problems     none"));
    // commandOutput gives back only the text, so the program runs again for its status: 0 for a
    // clean file, 1 for a file with problems or one that is absent, 2 when no file is named.
    EXPECT_EQ(0, runCommand("'" + program + "' '" + dir.file("good.swf") + "' > /dev/null"));
    EXPECT_EQ(1, runCommand("'" + program + "' '" + dir.file("bad.swf") + "' > /dev/null"));
    EXPECT_EQ(1, runCommand("'" + program + "' '" + dir.file("missing.swf") + "' > /dev/null"));
    EXPECT_EQ(2, runCommand("'" + program + "' 2> /dev/null"));
}

// A name relative to the folder the program runs in is a file of that folder, in both modes.
TEST(SwfInfo, RelativePathsAreReadFromTheCurrentFolder) {
    TempDir dir;
    writeFile(dir.file("movie.swf"), sampleMovie().fws());
    ASSERT_EQ(0, runCommand("mkdir '" + dir.file("sub") + "'"));
    // The inner copy is compressed and the outer one plain, so the signature line tells which of
    // the two was opened.
    writeFile(dir.file("sub/movie.swf"), sampleMovie().cws());
    const std::string program = SWFINFO_PROGRAM;
    struct Case {
        const char* arguments;
        const char* line;
    };
    const Case cases[] = {
        {"movie.swf", "problems     none"},
        {"./sub/movie.swf", "signature    CWS (zlib-compressed)"},
        {"--defs movie.swf", "frame count  2"},
        {"--defs sub/../sub/movie.swf", "version      10"},
    };
    for (const Case& c : cases) {
        // The cd happens in the command's own shell, so the test process keeps its current folder.
        const std::string command = "cd '" + dir.path() + "' && '" + program + "' " + c.arguments;
        const std::string out = commandOutput(command);
        // The added newline pins the end of the line: a frame count of 24 would not pass for 2.
        EXPECT_NE(std::string::npos, out.find(std::string(c.line) + "\n")) << c.arguments << "\n" << out;
        EXPECT_EQ(0, runCommand(command + " > /dev/null")) << c.arguments;
    }
}

TEST(SwfInfo, DefinitionsListing) {
    TempDir dir;
    SwfWriter movie;
    // Low byte first, the pixel is 0xF81F: five red bits set, six green clear, five blue set,
    // which gives F8 00 F8. The two zeros pad the row to four bytes.
    movie.addTag(kTagDefineBitsLossless, losslessBody(3, 4, 1, 1, {0x1F, 0xF8, 0, 0}));
    // The export refers to the bitmap by its id, 3, which is how the listing can print "logo ->
    // bitmap 3".
    movie.addTag(kTagExportAssets, exportBody({{3, "logo"}}));
    movie.addTag(kTagSymbolClass, symbolClassBody({{0, "game.Main"}}));
    // The label comes before the first ShowFrame, so it belongs to frame 0.
    movie.addTag(kTagFrameLabel, frameLabelBody("intro"));
    movie.addShowFrame();
    movie.addEnd();
    writeFile(dir.file("good.swf"), movie.cws());
    writeFile(dir.file("bad.swf"), std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0});
    // The file ends inside its frame rectangle.
    const std::vector<uint8_t> whole = movie.fws();
    writeFile(dir.file("cut.swf"), std::vector<uint8_t>(whole.begin(), whole.begin() + 12));
    const std::string program = SWFINFO_PROGRAM;

    // One pixel F8 00 F8.
    char crc[16];
    const uint8_t pixel[3] = {0xF8, 0x00, 0xF8};
    // The expected checksum is computed over the decoded RGB bytes, not the stored ones, so it
    // also checks the colour conversion.
    std::snprintf(crc, sizeof crc, "0x%08lx", crc32(0, pixel, 3));
    const std::string out = commandOutput("'" + program + "' --defs '" + dir.file("good.swf") + "'");
    for (const std::string& line : {std::string("dictionary   1"), std::string("  bitmap        3  bitmap    1x1         RGB ") + crc,
                                    std::string("  logo -> bitmap 3"), std::string("  0 game.Main"),
                                    std::string("  0 intro"), std::string("log          0")})
        EXPECT_NE(std::string::npos, out.find(line + "\n")) << line << "\n" << out;
    EXPECT_EQ(0, runCommand("'" + program + "' --defs '" + dir.file("good.swf") + "' > /dev/null"));
    // One bad file is enough for status 1, even after a good one.
    EXPECT_EQ(1, runCommand("'" + program + "' --defs '" + dir.file("good.swf") + "' '" + dir.file("bad.swf") +
                            "' > /dev/null"));
    EXPECT_EQ(1, runCommand("'" + program + "' --defs '" + dir.file("cut.swf") + "' > /dev/null"));
    EXPECT_EQ(2, runCommand("'" + program + "' --defs 2> /dev/null"));
}
