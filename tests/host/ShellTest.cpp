// The headless Java shell loads libgamecore.so into a real JVM, drives the demo package
// for a second of frames with its scripted input, and leaves the log and the last frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

std::string shellCommand(const testsupport::TempDir& dir) {
    std::string command;
#ifdef GC_ASAN_RUNTIME
    command += "LD_PRELOAD=" GC_ASAN_RUNTIME " ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 ";
#endif
    std::string java = GC_JAVA_DIR;
    command += std::string(GC_JAVA) + " -Xcheck:jni -Djava.library.path=" GC_LIBRARY_DIR " -Dgamecore.audiotrack.wav=" +
               dir.file("audio.wav") + " -cp " + java +
               "/gc_shell.jar:" + java + "/gc_standins.jar com.gamecore.shell.Shell --apk " + dir.file("demo.apk") +
               " --files " + dir.file("files") + " --size 960x640 --frames 60 --events " + testsupport::sourceDir() +
               "/examples/demo.events --out " + dir.file("out") + " > " + dir.file("shell.txt") + " 2>&1";
    return command;
}

}  // namespace

TEST(ShellTest, DemoPackageRunsInTheJavaShell) {
    testsupport::TempDir dir;
    pack::Packer packer;
    std::string error;
    ASSERT_TRUE(packer.scan(testsupport::sourceDir() + "/examples/demo", error)) << error;
    ASSERT_TRUE(packer.writeApk(dir.file("demo.apk"), error)) << error;

    int status = testsupport::runCommand(shellCommand(dir));
    std::string output = testsupport::readText(dir.file("shell.txt"));
    ASSERT_EQ(status, 0) << output;

    std::string log = testsupport::readText(dir.file("files/qmf.log"));
    for (const char* line : {"[LUA-print] demo: preload/main\t1\tnil\ttrue\ttable\r\n",
                             "[LUA-print] demo: scene built\t960\t640\r\n",
                             "[LUA-print] demo: touch\tbegan\t200\t490\r\n",
                             "[LUA-print] demo: touch\tended\t240\t480\r\n",
                             "[LUA-print] demo: restarting\r\n",
                             "[LUA-print] demo: entering the background\r\n",
                             "[LUA-print] demo: back in the foreground\r\n",
                             "[LUA-print] demo: music\ttrue\r\n",
                             "[LUA-print] demo: click\ttrue\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    // The touch in the corner restarted the game: the entry script ran a second time.
    size_t first = log.find("[LUA-print] demo: preload/main");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("[LUA-print] demo: preload/main", first + 1), std::string::npos);

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(engine::readPng(dir.file("out/frame.png"), rgba, w, h));
    ASSERT_EQ(w, 960);
    ASSERT_EQ(h, 640);
    EXPECT_EQ(pixel(rgba, w, 900, 100), (std::vector<uint8_t>{30, 60, 110}));  // the background layer
    EXPECT_EQ(pixel(rgba, w, 10, 630), (std::vector<uint8_t>{240, 200, 40}));  // the band at the bottom
    // The badge moved to where the touch ended (240, 160 from the top): its red centre.
    EXPECT_EQ(pixel(rgba, w, 240, 160), (std::vector<uint8_t>{240, 80, 40}));
    EXPECT_EQ(pixel(rgba, w, 480, 320), (std::vector<uint8_t>{30, 60, 110}));  // no longer in the middle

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
