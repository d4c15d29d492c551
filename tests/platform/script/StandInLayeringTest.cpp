// The stand-ins know nothing of the program: no file in platform/ includes the program's
// folders, apart from the skeletal runtime (whose additions are the program's) and the
// handler-reference helpers that the engine binding calls. The program's part of the
// script engine comes in through LuaEngineDelegate, so the stand-in could be swapped for
// the real engine without touching the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/Files.h"

namespace {

TEST(StandInLayeringTest, PlatformFilesIncludeNothingOfTheProgram) {
    namespace fs = std::filesystem;
    const fs::path platform = fs::path(testsupport::sourceDir()) / "platform";
    const std::regex program(R"(^\s*#\s*include\s*"(Classes|net|ui|zun|swf)/([^"]+)\")");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(platform)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        const std::string relative = fs::relative(path, platform).generic_string();
        if (relative.rfind("dbones/", 0) == 0) continue;
        std::ifstream in(path);
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, program) && match.str(0).find("Classes/tolua_fix.h") == std::string::npos)
                found.push_back(relative + ": " + line);
    }
    EXPECT_EQ(std::vector<std::string>{}, found);
}

}  // namespace
