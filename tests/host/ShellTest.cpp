// The headless Java shell loads libgamecore.so into a real JVM, drives the demo package
// for 84 frames with its scripted input, and leaves the log, a picture of each
// screen and the last frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/GLView.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tools/pack/Packer.h"

namespace {

std::vector<uint8_t> pixel(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return std::vector<uint8_t>(p, p + 3);
}

// The java command running the shell on apk, with the files and output folders in dir.
std::string shellCommand(const testsupport::TempDir& dir, const std::string& apk, const std::string& options) {
    std::string command;
#ifdef GC_ASAN_RUNTIME
    command += "LD_PRELOAD=" GC_ASAN_RUNTIME " ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 ";
#endif
    std::string java = GC_JAVA_DIR;
    command += std::string(GC_JAVA) + " -Xcheck:jni -Djava.library.path=" GC_LIBRARY_DIR " -Dgamecore.audiotrack.wav=" +
               dir.file("audio.wav") + " -cp " + java + "/gc_shell.jar:" + java +
               "/gc_standins.jar com.gamecore.shell.Shell --apk " + apk + " --files " + dir.file("files") + " --out " +
               dir.file("out") + " " + options;
    return command;
}

std::string demoCommand(const testsupport::TempDir& dir) {
    return shellCommand(dir, dir.file("demo.apk"),
                        "--size 960x640 --frames 84 --events " + testsupport::sourceDir() + "/examples/demo.events > " +
                            dir.file("shell.txt") + " 2>&1");
}

}  // namespace

TEST(ShellTest, DemoPackageRunsInTheJavaShell) {
    testsupport::TempDir dir;
    pack::Packer packer;
    std::string error;
    ASSERT_TRUE(packer.scan(testsupport::sourceDir() + "/examples/demo", error)) << error;
    ASSERT_TRUE(packer.writeApk(dir.file("demo.apk"), error)) << error;

    int status = testsupport::runCommand(demoCommand(dir));
    std::string output = testsupport::readText(dir.file("shell.txt"));
    ASSERT_EQ(status, 0) << output;

    std::string log = testsupport::readText(dir.file("files/qmf.log"));
    for (const char* line : {"[LUA-print] demo: preload/main\t1\tnil\ttrue\ttable\r\n",
                             "[LUA-print] demo: scene built\t960\t640\r\n",
                             "[LUA-print] demo: touch\tbegan\t200\t490\r\n",
                             "[LUA-print] demo: touch\tended\t240\t480\r\n",
                             "[LUA-print] demo: restarting\r\n",
                             "[LUA-print] demo: entering the background\r\n",
                             "[LUA-print] demo: rich text\t",
                             "[LUA-print] demo: armature\tDBArmature\ttrue\r\n",
                             "[LUA-print] demo: armature event\t103\r\n",
                             "[LUA-print] demo: back in the foreground\r\n",
                             "[LUA-print] demo: music\ttrue\r\n",
                             "[LUA-print] demo: click\ttrue\r\n",
                             "[LUA-print] demo: flash\t480\t320\t10\tmarker\r\n",
                             "[LUA-print] demo: flash click\tclick\tbtnOk\r\n",
                             "[LUA-print] demo: flash marker\t300 200\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // The touch in the corner restarted the game: the entry script ran a second time.
    size_t first = log.find("[LUA-print] demo: preload/main");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("[LUA-print] demo: preload/main", first + 1), std::string::npos);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::readPng(dir.file("out/menu.png"), rgba, w, h));
    ASSERT_EQ(w, 960);
    ASSERT_EQ(h, 640);
    EXPECT_EQ(pixel(rgba, w, 900, 100), (std::vector<uint8_t>{30, 60, 110}));  // the background layer
    EXPECT_EQ(pixel(rgba, w, 10, 630), (std::vector<uint8_t>{240, 200, 40}));  // the band at the bottom
    // The badge moved to where the touch ended (240, 160 from the top): its red centre.
    EXPECT_EQ(pixel(rgba, w, 240, 160), (std::vector<uint8_t>{240, 80, 40}));
    EXPECT_EQ(pixel(rgba, w, 480, 320), (std::vector<uint8_t>{30, 60, 110}));  // no longer in the middle

    // The rich-text screen: text on the panel, in white and in the title's yellow.
    ASSERT_TRUE(engine::readPng(dir.file("out/richtext.png"), rgba, w, h));
    ASSERT_EQ(w, 960);
    EXPECT_EQ(pixel(rgba, w, 10, 10), (std::vector<uint8_t>{20, 24, 40}));   // the background
    EXPECT_EQ(pixel(rgba, w, 70, 590), (std::vector<uint8_t>{45, 55, 90}));  // the panel's corner
    int white = 0, yellow = 0;
    for (int y = 40; y < 600; ++y)
        for (int x = 60; x < 900; ++x) {
            std::vector<uint8_t> p = pixel(rgba, w, x, y);
            if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
            if (p[0] > 230 && p[1] > 190 && p[1] < 230 && p[2] < 120) ++yellow;
        }
    EXPECT_GT(white, 500);
    EXPECT_GT(yellow, 500);

    // The widgets screen: the list scrolled by the drag and clipped to its view (design
    // 80..480 x 120..520 from the top), and the text typed into the tapped field.
    for (const char* line : {"[LUA-print] demo: list released\r\n", "[LUA-print] demo: typed\thello\t5\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    ASSERT_TRUE(engine::readPng(dir.file("out/widgets.png"), rgba, w, h));
    ASSERT_EQ(w, 960);
    const std::vector<uint8_t> background{25, 30, 45}, blue{70, 130, 180}, green{90, 160, 90}, gap{200, 200, 210};
    EXPECT_EQ(pixel(rgba, w, 100, 100), background);  // rows above the view are clipped away
    EXPECT_EQ(pixel(rgba, w, 100, 560), background);  // and rows below it
    int rows = 0;
    for (int y = 121; y < 520; ++y) {
        std::vector<uint8_t> p = pixel(rgba, w, 100, y);
        ASSERT_TRUE(p == blue || p == green || p == gap) << "at 100, " << y;
        if (p != gap) ++rows;
    }
    EXPECT_GT(rows, 300);
    int typed = 0;
    for (int y = 112; y < 168; ++y)
        for (int x = 520; x < 920; ++x) {
            std::vector<uint8_t> p = pixel(rgba, w, x, y);
            if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++typed;
        }
    EXPECT_GT(typed, 100);

    // The armature screen: the robot stands on the floor, its torso, head and legs in
    // the atlas's colours wherever the waving arm and the nodding head are.
    ASSERT_TRUE(engine::readPng(dir.file("out/armature.png"), rgba, w, h));
    ASSERT_EQ(w, 960);
    auto near = [](const std::vector<uint8_t>& p, std::vector<int> want) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(p[i] - want[i]) > 2) return false;
        return true;
    };
    EXPECT_TRUE(near(pixel(rgba, w, 10, 10), {28, 36, 52}));     // the background
    EXPECT_TRUE(near(pixel(rgba, w, 10, 600), {70, 90, 60}));    // the floor
    EXPECT_TRUE(near(pixel(rgba, w, 480, 268), {240, 140, 40}));  // the torso's middle
    EXPECT_TRUE(near(pixel(rgba, w, 450, 400), {50, 70, 140}));   // the left leg
    EXPECT_TRUE(near(pixel(rgba, w, 480, 178), {210, 215, 225})); // the head
    int orange = 0, teal = 0;
    for (int y = 0; y < 460; ++y)
        for (int x = 300; x < 660; ++x) {
            std::vector<uint8_t> p = pixel(rgba, w, x, y);
            if (near(p, {240, 140, 40})) ++orange;
            if (near(p, {40, 180, 170})) ++teal;
        }
    EXPECT_GT(orange, 36 * 44 * 9 / 2);  // the torso, three times its atlas size
    EXPECT_GT(teal, 2 * 12 * 30 * 9 / 2);  // both arms

    // The Flash screen: the movie fills the window (movie pixel (x, y) at (2x, 2y)), its
    // marker moved from the middle to the tapped place; the tap on the button lit the lamp
    // and the button is back at rest.
    ASSERT_TRUE(engine::readPng(dir.file("out/flash.png"), rgba, w, h));
    ASSERT_EQ(w, 960);
    EXPECT_TRUE(near(pixel(rgba, w, 10, 10), {30, 40, 70}));     // the backdrop
    EXPECT_TRUE(near(pixel(rgba, w, 200, 200), {200, 200, 210}));  // the panel
    EXPECT_TRUE(near(pixel(rgba, w, 600, 400), {230, 40, 40}));  // the marker at the tap
    EXPECT_TRUE(near(pixel(rgba, w, 480, 320), {200, 200, 210}));  // not where it started
    EXPECT_TRUE(near(pixel(rgba, w, 760, 440), {250, 220, 60}));   // the lamp, lit
    EXPECT_TRUE(near(pixel(rgba, w, 760, 160), {60, 160, 80}));    // the button
    EXPECT_TRUE(near(pixel(rgba, w, 152, 352), {250, 130, 30}));   // the bitmap's top-left quarter
    EXPECT_TRUE(near(pixel(rgba, w, 216, 352), {30, 200, 200}));   // and its top-right one
    EXPECT_TRUE(near(pixel(rgba, w, 400, 500), {180, 50, 110}));   // the straight line
    EXPECT_TRUE(near(pixel(rgba, w, 400, 490), {200, 200, 210}));  // beside it, the panel
    int red = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 960; ++x)
            if (near(pixel(rgba, w, x, y), {230, 40, 40})) ++red;
    EXPECT_NEAR(red, 48 * 48, 48 * 4);  // one 24-pixel square, twice its size

    // The music was heard: the audio track got more than silence.
    std::vector<uint8_t> wav = testsupport::readFile(dir.file("audio.wav"));
    ASSERT_GT(wav.size(), 44u + 4 * 22050);
    int loudest = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2) {
        int sample = static_cast<int16_t>(wav[i] | (wav[i + 1] << 8));
        loudest = std::max(loudest, sample < 0 ? -sample : sample);
    }
    EXPECT_GT(loudest, 4000);
}

// An APK that is missing, a folder or no zip ends the shell before its first frame: one
// line on standard error naming the APK, status 1, no frame, no log.
TEST(ShellTest, AnUnusableApkEndsTheShellBeforeTheFirstFrame) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("corrupt.apk"), std::string("PK\x03\x04 this is no zip archive"));
    ASSERT_EQ(testsupport::runCommand("mkdir '" + dir.file("folder.apk") + "'"), 0);
    for (const char* name : {"missing.apk", "corrupt.apk", "folder.apk"}) {
        SCOPED_TRACE(name);
        std::string apk = dir.file(name);
        int status = testsupport::runCommand(shellCommand(dir, apk, "--frames 5 > " + dir.file("stdout.txt") + " 2> " +
                                                                       dir.file("stderr.txt")));
        EXPECT_EQ(status, 1);
        std::string errors = testsupport::readText(dir.file("stderr.txt"));
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind("shell: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(apk), std::string::npos) << errors;
        EXPECT_EQ(testsupport::readText(dir.file("stdout.txt")), "");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out/frame.png")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("files/qmf.log")));
    }
}
