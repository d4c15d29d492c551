// The helpers that place files named by movies.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/FileUtils.h"
#include "platform/engine/Platform.h"
#include "swf/core/Library.h"
#include "swf/vm/FileType.h"
#include "swf/vm/FullUrl.h"
#include "tests/support/TempDir.h"
#include "tests/support/swf/SwfTestHost.h"

using namespace swf;

// The first test sorts file names into types by their ending, ignoring case. The second joins a
// movie's working directory with the name it asks for and checks either the resulting path or the
// refusal and its log line. It needs the library initialised with a recording host, and the
// directories set up before the first join.
TEST(FileNames, TypesByTheLastFourCharacters) {
    struct Case {
        const char* name;
        int type;
    };
    // "photo.jpeg" ends in "jpeg", not ".jpg", so it gets 0, and so does ".swf", which has nothing
    // before its ending.
    const Case cases[] = {
        {"menu.swf", 1},  {"MENU.SWF", 1},    {"photo.jpg", 2}, {"photo.JpG", 2}, {".swf", 0},
        {"photo.jpeg", 0}, {"icon.png", 0},   {"", 0},          {"\xe4\xb8\xad\xe6\x96\x87.swf", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.type, get_file_type(c.name)) << c.name;
    EXPECT_EQ(0, get_file_type(nullptr));
}

// Movie references resolve inside the resource package only.
TEST(MovieUrls, ResolveAgainstTheWorkdirAndStayInsideThePackage) {
    testsupport::SwfTestHost host;
    InitializationParameters params;
    // The library is given a plain pointer, so host has to live until finalize().
    params.m_hostInterface = &host;
    initialize(params);
    testsupport::TempDir files;
    testsupport::TempDir assets;
    engine::Platform::setFilesDir(files.path());
    engine::FileUtils::getInstance()->setSearchPaths({assets.path() + "/", "assets/"});

    struct Case {
        std::string workdir;
        std::string url;
        std::string expected;  // empty: refused
    };
    const std::string writable = files.path() + "/";
    // From "data/" one ".." climbs to the top and is accepted, with the dots kept in the result; a
    // second would climb above it and is refused. Backslashes count as separators too.
    const Case cases[] = {
        {"data/", "ui/menu.swf", "data/ui/menu.swf"},
        {"data/", "", "data/"},
        {"data/", "../menu.swf", "data/../menu.swf"},
        {"data/", "../../menu.swf", ""},
        {"", "../x.swf", ""},
        {"data/", "c:menu.swf", "c:menu.swf"},
        {"data/", "c:/../../etc/passwd", ""},
        {"data/", "/etc/passwd", ""},
        {"data/", writable + "saved.swf", writable + "saved.swf"},
        {"data/", writable + "../escape.swf", ""},
        {"data/", assets.path() + "/a.jpg", assets.path() + "/a.jpg"},
        {writable + "ui/", "menu.swf", writable + "ui/menu.swf"},
        {"/outside/movies/", "menu.swf", "/outside/movies/menu.swf"},
        {"/outside/movies/", "../../etc/passwd", ""},
        {"a\\", "..\\..\\x.swf", ""},
    };
    for (const Case& c : cases) {
        // Clearing first makes the count of one below belong to this case alone.
        host.clearLines();
        const String full = getFullURL(String(c.workdir.c_str()), c.url.c_str());
        EXPECT_EQ(c.expected, full.c_str()) << c.workdir << " + " << c.url;
        if (c.expected.empty() && !(c.workdir.empty() && c.url.empty())) {
            ASSERT_EQ(1u, host.lines().size()) << c.url;
            EXPECT_TRUE(host.lines()[0].error);
            EXPECT_NE(std::string::npos, host.lines()[0].text.find("outside the resource package"));
        }
    }
    // The search paths and files directory are set through static calls and would otherwise carry
    // over into later tests.
    engine::FileUtils::purgeFileUtils();
    engine::Platform::setFilesDir("");
    finalize();
}
