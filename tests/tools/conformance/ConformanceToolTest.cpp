// The conformance tool: test settings, picture comparisons in every spelling of test.toml,
// line and picture comparison, and runs over folders of movies made by the test writer
// with one movie of each outcome and pictures that pass, fail or are not compared.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/GLView.h"
#include "tests/support/As2Assembler.h"
#include "tests/support/Files.h"
#include "tests/support/SwfWriter.h"
#include "tests/support/TempDir.h"
#include "tools/conformance/PictureCheck.h"
#include "tools/conformance/Suite.h"

using namespace testsupport;

namespace {

// Builds a two-frame ActionScript 2 movie that traces the given lines in its first frame. The
// second frame is empty unless spin is set; then it carries the same looping block as the first.
std::vector<uint8_t> movieTracing(const std::vector<std::string>& lines, bool spin = false) {
    As2Assembler block;
    for (const std::string& line : lines) block.traceText(line);
    // The label comes after the traces, so each line is traced once and the jump then returns to
    // itself for good. The end after it is never reached.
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

// Lays out one case as the tool finds it: a folder holding test.swf, output.txt and test.toml. The
// texts are written byte for byte, so an empty string gives an empty file rather than none.
void addCase(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& movie,
             const std::string& expected, const std::string& toml) {
    // Names such as "avm1/passes" need the parent folder made too, and the folder must exist
    // before the three files are written. The path stands in single quotes for the shell, so a
    // name must not contain one.
    runCommand("mkdir -p '" + dir.file(name) + "'");
    writeFile(dir.file(name + "/test.swf"), movie);
    writeFile(dir.file(name + "/output.txt"), std::vector<uint8_t>(expected.begin(), expected.end()));
    writeFile(dir.file(name + "/test.toml"), std::vector<uint8_t>(toml.begin(), toml.end()));
}

// Runs the tool through the shell and returns its standard output followed by its error output, so
// a test can search both in one string. The exit status goes to *status.
std::string runTool(const std::string& arguments, int* status) {
    // The output goes to a folder of its own, not the one being scanned, and is read back before
    // this folder goes out of scope.
    TempDir out;
    *status = runCommand("'" + std::string(CONFORMANCE_PROGRAM) + "' --swfrun '" + SWFRUN_PROGRAM + "' --jobs 4 " +
                         arguments + " >'" + out.file("out.txt") + "' 2>'" + out.file("err.txt") + "'");
    return readText(out.file("out.txt")) + readText(out.file("err.txt"));
}

// Plain substring search. Callers put "\n" and the leading spaces into the part when they want to
// pin a whole line and its column.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ConformanceSuite, SettingsComeFromTheTopLevelKeys) {
    struct Row {
        const char* toml;
        int frames;
        bool knownFailure;
    };
    // The two frame keys count alike, and a missing count or a count of 0 becomes 1. A key below a
    // table header such as [player_options] is ignored, so the 9 there leaves the default of 1.
    // Trailing comments and CRLF line ends do no harm.
    const Row rows[] = {
        {"num_frames = 3\n", 3, false},
        {"num_ticks=60\n", 60, false},
        {"num_ticks = 300 # may finish earlier\nknown_failure = true\n", 300, true},
        {"[player_options]\nnum_frames = 9\n", 1, false},
        {"known_failure = false\r\nnum_frames = 0\n", 1, false},
        {"", 1, false},
    };
    for (const Row& row : rows) {
        // Both start values differ from what most rows expect: -1 is in no row, and five of the
        // six rows want false. A setting left unwritten therefore shows up.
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
    // A missing last newline and CRLF ends are forgiven; everything else counts: order, trailing
    // spaces and extra empty lines. "\n" is one empty line and "" is none, so those two differ.
    const Row rows[] = {
        {"a\nb\n", "a\nb\n", true},  {"a\nb\n", "a\nb", true},     {"a\nb\n", "a\r\nb\r\n", true},
        {"", "", true},              {"a\n", "a\n\n", false},      {"a\nb\n", "b\na\n", false},
        {"a \n", "a\n", false},      {"\n", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.same, conformance::sameLines(row.actual, row.expected)) << row.actual << "|" << row.expected;
}

// Runs the tool over one folder four times with growing demands, then over an empty one. The
// status turns on the lists and on timeouts, not on plain failures.
TEST(ConformanceTool, SortsEachMovieIntoItsColumnAndKeepsTheRatchet) {
    TempDir dir;
    addCase(dir, "avm1/passes", movieTracing({"hello", "world"}), "hello\nworld\n", "num_frames = 1\n");
    // Traces nothing and expects nothing, so it passes although marked as a known failure. It is
    // the one movie behind both the "expect no trace" and the "known failures that pass" counts
    // below.
    addCase(dir, "avm1/silent", movieTracing({}), "", "num_frames = 2\nknown_failure = true\n");
    addCase(dir, "avm1/differs", movieTracing({"hello"}), "goodbye\n", "num_frames = 1\n");
    // Only the first signature byte changes, turning "FWS" into "ZWS", the mark of an LZMA movie.
    // The body stays uncompressed, so the signature alone puts the movie in the outside column.
    std::vector<uint8_t> lzma = movieTracing({"x"});
    lzma[0] = 'Z';
    addCase(dir, "swf/lzma", lzma, "x\n", "");
    // A GIF header under the name test.swf: unlike the LZMA movie, it counts as a failure and not
    // as outside.
    addCase(dir, "swf/picture", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "", "");
    TempDir lists;
    // Only the passing movie is listed, so the two failures leave the status at 0.
    writeFile(lists.file("expected.txt"), std::vector<uint8_t>{'a', 'v', 'm', '1', '/', 'p', 'a', 's', 's', 'e', 's', '\n'});

    int status = -1;
    std::string out = runTool("--pass-list '" + lists.file("passing.txt") + "' --expect '" +
                                      lists.file("expected.txt") + "' '" + dir.path() + "'",
                                  &status);
    EXPECT_EQ(0, status) << out;
    // Each column is 8 characters wide, so the indent of a name tells its outcome: 0 for pass, 8
    // for fail, 16 for crash, 24 for timeout and 32 for outside.
    EXPECT_TRUE(contains(out, "pass    fail    crash   timeout outside\n")) << out;
    EXPECT_TRUE(contains(out, "\navm1/passes\n")) << out;
    EXPECT_TRUE(contains(out, "\n        avm1/differs\n")) << out;
    EXPECT_TRUE(contains(out, "\n        swf/picture\n")) << out;
    EXPECT_TRUE(contains(out, "\n                                swf/lzma\n")) << out;
    EXPECT_TRUE(contains(out, "5 movies: pass 2 fail 2 crash 0 timeout 0 outside 1\n")) << out;
    EXPECT_TRUE(contains(out, "passing movies that expect no trace: 1\n")) << out;
    EXPECT_TRUE(contains(out, "known failures that pass: 1\n")) << out;
    // The written list has one name per line, the form that --expect reads, and includes the known
    // failure that passed.
    EXPECT_EQ("avm1/passes\navm1/silent\n", readText(lists.file("passing.txt")));

    // A listed movie that no longer passes fails the ratchet.
    writeFile(lists.file("expected.txt"), std::vector<uint8_t>{'s', 'w', 'f', '/', 'l', 'z', 'm', 'a', '\n'});
    // The listed movie is still outside, not failed; for the ratchet, anything but a pass breaks
    // the promise.
    out = runTool("--expect '" + lists.file("expected.txt") + "' '" + dir.path() + "'", &status);
    EXPECT_EQ(1, status);
    EXPECT_TRUE(contains(out, "no longer passes: swf/lzma")) << out;

    // So does a movie that runs out of time, listed or not.
    addCase(dir, "avm1/spins", movieTracing({"start"}, true), "start\n", "num_frames = 100000\n");
    // No --expect list is given here, and the two failures alone gave status 0 before, so the 1
    // comes from the timeout.
    out = runTool("--timeout 1 '" + dir.path() + "'", &status);
    EXPECT_EQ(1, status);
    EXPECT_TRUE(contains(out, "\n                        avm1/spins (guard)\n")) << out;
    // The five earlier movies keep their outcomes, and the spinning one adds the single timeout.
    EXPECT_TRUE(contains(out, "pass 2 fail 2 crash 0 timeout 1 outside 1\n")) << out;

    // A folder without cases has its own status, 77, so a caller can tell it from a good run (0)
    // and a broken ratchet (1).
    TempDir empty;
    runTool("'" + empty.path() + "'", &status);
    EXPECT_EQ(77, status);
}

TEST(ConformanceSuite, PictureComparisonsAreReadInEverySpellingOfTheToml) {
    using conformance::ImageComparison;
    // What one comparison should be read as. The frame stays 0 unless the trigger is a frame
    // number, and each check is a pair of tolerance and allowed outliers.
    struct Expected {
        std::string name;
        ImageComparison::Trigger trigger;
        int frame;
        std::vector<std::pair<int, int>> checks;
    };
    struct Row {
        const char* toml;
        std::vector<Expected> comparisons;
    };
    const ImageComparison::Trigger last = ImageComparison::LAST_FRAME;
    const ImageComparison::Trigger after = ImageComparison::AFTER_FRAME;
    // Bare settings form one check, {0, 0} when none are given, and each [[...checks]] table adds
    // another in the order of the text. A dot inside quotes belongs to the name, as in
    // "output.01". Settings of other tables, commented lines and comparisons under [subtests] give
    // nothing.
    const Row rows[] = {
        {"num_frames = 1\n[image_comparisons.output]\ntolerance = 3 # channels\nmax_outliers = 7\n",
         {{"output", last, 0, {{3, 7}}}}},
        {"[image_comparisons.output]\n", {{"output", last, 0, {{0, 0}}}}},
        {"image_comparisons.\"output\".trigger = 1\n[player_options]\ntolerance = 9\n",
         {{"output", after, 1, {{0, 0}}}}},
        {"[image_comparisons.\"output.01\"]\ntrigger = 4\n[[image_comparisons.\"output.01\".checks]]\n"
         "tolerance = 0\nmax_outliers = 40000\n\n[[image_comparisons.\"output.01\".checks]]\ntolerance = 64\n",
         {{"output.01", after, 4, {{0, 40000}, {64, 0}}}}},
        {"[[image_comparisons.output.checks]]\nmax_outliers = 5\n[image_comparisons.output]\ntolerance = 2\n",
         {{"output", last, 0, {{0, 5}, {2, 0}}}}},
        {"image_comparisons.a = { tolerance = 1, trigger = \"fs_command\" }\nimage_comparisons.'b'.max_outliers = 2\n",
         {{"a", ImageComparison::FS_COMMAND, 0, {{1, 0}}}, {"b", last, 0, {{0, 2}}}}},
        {"#[image_comparisons.frame0]\n# image_comparisons.x.trigger = 1\n[subtests.low.image_comparisons.\"output.low\"]\n"
         "tolerance = 16\n[subtests.high]\nimage_comparisons.high.tolerance = 1\n",
         {}},
    };
    for (const Row& row : rows) {
        const std::vector<ImageComparison> got = conformance::readImageComparisons(row.toml);
        // The loop below indexes the row's list by the size of the result, so a different count
        // must stop the test here.
        ASSERT_EQ(row.comparisons.size(), got.size()) << row.toml;
        for (size_t i = 0; i < got.size(); ++i) {
            const Expected& want = row.comparisons[i];
            EXPECT_EQ(want.name, got[i].name) << row.toml;
            EXPECT_EQ(want.trigger, got[i].trigger) << row.toml;
            EXPECT_EQ(want.frame, got[i].frame) << row.toml;
            std::vector<std::pair<int, int>> checks;
            // Turned into pairs so that one comparison covers the number, order and values of the
            // checks.
            for (const conformance::ImageCheck& check : got[i].checks) checks.push_back({check.tolerance, check.maxOutliers});
            EXPECT_EQ(want.checks, checks) << row.toml;
        }
    }
    // Only pictures after the last frame are taken.
    ImageComparison picture;
    // The argument is the movie's last frame. A default comparison waits for that frame, whichever
    // it is, while a numbered one is taken only if its frame is the last: 3 matches 3 but not 4.
    EXPECT_TRUE(picture.isTakenAfter(3));
    picture.trigger = ImageComparison::AFTER_FRAME;
    picture.frame = 3;
    EXPECT_TRUE(picture.isTakenAfter(3));
    EXPECT_FALSE(picture.isTakenAfter(4));
    // The frame is still 3 here, so the refusal comes from the trigger alone.
    picture.trigger = ImageComparison::FS_COMMAND;
    EXPECT_FALSE(picture.isTakenAfter(3));
}

TEST(ConformanceSuite, APicturePassesWhenEveryCheckAllowsItsOutliers) {
    // Four pixels; the actual one differs from the expected one by 0, 3, 4 and 9 in one
    // channel each (the alpha of the last).
    const std::vector<uint8_t> expected = {10, 10, 10, 255, 10, 10, 10, 255, 10, 10, 10, 255, 10, 10, 10, 255};
    // The 6 and the 246 lie below their expected values, so the rows also show that differences
    // count in both directions.
    const std::vector<uint8_t> actual = {10, 10, 10, 255, 13, 10, 10, 255, 10, 6, 10, 255, 10, 10, 10, 246};
    struct Row {
        std::vector<conformance::ImageCheck> checks;
        bool pass;
        int outliers;
    };
    // An outlier differs by more than the tolerance: with 3, only the differences 4 and 9 count,
    // giving 2; with 2, the 3 counts as well, giving 3. In the rows with two checks the expected
    // number is that of the second: 9 exceeds 8, giving 1, but does not exceed 9, giving 0.
    const Row rows[] = {
        {{{3, 2}}, true, 2},           // a difference of the tolerance is no outlier
        {{{3, 1}}, false, 2},          // one outlier too many
        {{{2, 3}}, true, 3},           // as many outliers as allowed
        {{{9, 0}}, true, 0},
        {{{0, 3}, {8, 0}}, false, 1},  // the second check fails
        {{{0, 3}, {9, 0}}, true, 0},
    };
    for (const Row& row : rows) {
        const conformance::PictureVerdict verdict = conformance::checkPicture(actual, 2, 2, expected, 2, 2, row.checks);
        EXPECT_EQ(row.pass, verdict.pass) << row.checks[0].tolerance << "/" << row.checks[0].maxOutliers;
        EXPECT_EQ(row.outliers, verdict.outliers) << row.checks[0].tolerance << "/" << row.checks[0].maxOutliers;
    }
    // 4x1 and 2x2 hold the same 16 bytes, and a tolerance of 255 accepts any pixel, so only the
    // size can fail this.
    const conformance::PictureVerdict other = conformance::checkPicture(actual, 4, 1, expected, 2, 2, {{255, 100}});
    EXPECT_FALSE(other.pass);
    EXPECT_EQ("size 4x1, expected 2x2", other.detail);
}

namespace {

// A 20 x 10 stage of one colour for `frames` frames, tracing nothing.
std::vector<uint8_t> colouredMovie(int frames, uint8_t r, uint8_t g, uint8_t b) {
    SwfWriter movie;
    // The rectangle is in twips, 20 to a pixel: 400 by 200 twips make the 20 by 10 stage.
    movie.setFrameRect(0, 20 * 20, 0, 10 * 20);
    movie.setFrameCount(static_cast<uint16_t>(frames));
    movie.addTag(kTagSetBackgroundColor, {r, g, b});
    for (int i = 0; i < frames; ++i) movie.addShowFrame();
    movie.addEnd();
    return movie.fws();
}

// An expected picture of the stage's colour, `changed` pixels of it `by` higher in red.
void writePicture(const TempDir& dir, const std::string& file, int width, int height, int changed = 0, int by = 0) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {100, 150, 200, 255});
    // Rewrites the red byte of every pixel, raising it in the first `changed` ones. With 2 and 4,
    // bytes 0 and 4 become 104 and the rest stay 100.
    for (int i = 0; i < width * height; ++i) rgba[size_t(i) * 4] = static_cast<uint8_t>(100 + (i < changed ? by : 0));
    // A fatal assertion needs a function returning void and leaves only this helper; the calling
    // test carries on.
    ASSERT_TRUE(engine::writePng(dir.file(file), rgba.data(), width, height));
}

}  // namespace

TEST(ConformanceTool, ComparesPicturesAfterTheLastFrameAndKeepsTheirRatchet) {
    TempDir dir;
    const std::vector<uint8_t> one = colouredMovie(1, 100, 150, 200);
    addCase(dir, "visual/exact", one, "", "num_frames = 1\n[image_comparisons.output]\n");
    writePicture(dir, "visual/exact/output.expected.png", 20, 10);
    addCase(dir, "visual/near", one, "", "[image_comparisons.output]\ntolerance = 3\nmax_outliers = 2\n");
    // Two pixels are off by 4, above the tolerance of 3, which is just the two outliers allowed.
    // The next case has a third and fails.
    writePicture(dir, "visual/near/output.expected.png", 20, 10, 2, 4);
    addCase(dir, "visual/over", one, "", "[image_comparisons.output]\ntolerance = 3\nmax_outliers = 2\n");
    writePicture(dir, "visual/over/output.expected.png", 20, 10, 3, 4);
    addCase(dir, "visual/checks", one, "",
            "[[image_comparisons.output.checks]]\nmax_outliers = 200\n[[image_comparisons.output.checks]]\n"
            "tolerance = 3\n");
    // All 200 pixels are off by 3: the first check allows 200 outliers at tolerance 0, the second
    // none at tolerance 3. Both hold exactly at their limits.
    writePicture(dir, "visual/checks/output.expected.png", 20, 10, 200, 3);
    addCase(dir, "visual/size", one, "", "[image_comparisons.output]\n");
    writePicture(dir, "visual/size/output.expected.png", 10, 10);
    // Of the three pictures only frame3 falls on the last frame. The other two expected pictures
    // are 50 off in every pixel, so they would fail if they were compared.
    addCase(dir, "visual/later", colouredMovie(3, 100, 150, 200), "",
            "num_frames = 3\nimage_comparisons.\"output\".trigger = 2\nimage_comparisons.frame3.trigger = 3\n"
            "[image_comparisons.fs]\ntrigger = \"fs_command\"\n");
    writePicture(dir, "visual/later/output.expected.png", 20, 10, 200, 50);
    writePicture(dir, "visual/later/frame3.expected.png", 20, 10);
    writePicture(dir, "visual/later/fs.expected.png", 20, 10, 200, 50);
    // A case of pictures only: it expects no trace.
    runCommand("mkdir -p '" + dir.file("visual/only") + "'");
    writeFile(dir.file("visual/only/test.swf"), one);
    writeFile(dir.file("visual/only/test.toml"), std::string("[image_comparisons.output]\n"));
    writePicture(dir, "visual/only/output.expected.png", 20, 10);
    // Neither output.txt nor a picture: no case.
    runCommand("mkdir -p '" + dir.file("visual/none") + "'");
    writeFile(dir.file("visual/none/test.swf"), one);

    TempDir lists;
    // Lines starting with # are skipped. A picture called output is listed by its case name alone;
    // any other adds its own name after a colon.
    writeFile(lists.file("expected-images.txt"), std::string("# pictures\nvisual/exact\nvisual/later:frame3\n"));
    int status = -1;
    std::string out = runTool("--png-dir '" + lists.file("pictures") + "' --image-pass-list '" +
                                  lists.file("passing-images.txt") + "' --image-expect '" +
                                  lists.file("expected-images.txt") + "' '" + dir.path() + "'",
                              &status);
    // Two pictures fail, but neither is listed, so the run still succeeds.
    EXPECT_EQ(0, status) << out;
    EXPECT_TRUE(contains(out, "\nvisual/exact | picture output: pass\n")) << out;
    EXPECT_TRUE(contains(out, "\nvisual/near | picture output: pass\n")) << out;
    EXPECT_TRUE(contains(out, "\nvisual/over | picture output: fail (3 outliers)\n")) << out;
    EXPECT_TRUE(contains(out, "\nvisual/checks | picture output: pass\n")) << out;
    EXPECT_TRUE(contains(out, "\nvisual/size | picture output: fail (size 20x10, expected 10x10)\n")) << out;
    EXPECT_TRUE(contains(out, "\nvisual/later | picture output: not compared | picture frame3: pass | picture fs: not "
                              "compared\n"))
        << out;
    EXPECT_TRUE(contains(out, "\nvisual/only | picture output: pass\n")) << out;
    EXPECT_FALSE(contains(out, "visual/none")) << out;
    // Movies are judged by their trace only, so all seven pass even where a picture fails.
    EXPECT_TRUE(contains(out, "7 movies: pass 7 fail 0")) << out;
    EXPECT_TRUE(contains(out, "pictures: pass 5 fail 2 not compared 2\n")) << out;
    // The 7 is the pictures compared, 5 passed and 2 failed; the two not compared are left out.
    EXPECT_TRUE(contains(out, "passing pictures per folder: visual 5/7\n")) << out;
    EXPECT_EQ("visual/checks\nvisual/exact\nvisual/later:frame3\nvisual/near\nvisual/only\n",
              readText(lists.file("passing-images.txt")));
    std::vector<uint8_t> drawn;
    int width = 0;
    int height = 0;
    // The slash of the case name becomes ~ in the file name, so the drawn pictures lie side by
    // side in one folder.
    ASSERT_TRUE(engine::readPng(lists.file("pictures/visual~exact.png"), drawn, width, height));
    EXPECT_EQ(20, width);

    // A listed picture that no longer passes fails the ratchet.
    writeFile(lists.file("expected-images.txt"), std::string("visual/exact\nvisual/over\n"));
    out = runTool("--image-expect '" + lists.file("expected-images.txt") + "' '" + dir.path() + "'", &status);
    EXPECT_EQ(1, status);
    EXPECT_TRUE(contains(out, "picture no longer passes: visual/over")) << out;
    // The picture that still passes must not be named, so the message points only at what broke
    // the ratchet.
    EXPECT_FALSE(contains(out, "no longer passes: visual/exact")) << out;
}
