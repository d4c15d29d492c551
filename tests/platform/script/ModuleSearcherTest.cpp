// The module searcher reads script modules through the shared file utility.

#include <gtest/gtest.h>

#include "platform/engine/FileUtils.h"
#include "platform/script/LuaModuleSearcher.h"
#include "tests/support/Files.h"
#include "tests/support/ScriptEngineFixture.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Checks how module names become file paths, then loads modules with require from a temporary
// folder that is set as the only search path. A script written there is found through FileUtils
// and compiled under its full path, and that path shows up in debug information and compile
// errors.
TEST(ModuleFileNameTest, NamesBecomeFilePaths) {
    // The expected paths fit one rule: cut the name at its last ".lua", turn the remaining dots
    // into slashes, add ".lua". So "a.lua.b" becomes "a" and then "a.lua", while "x.lua.lua"
    // becomes "x.lua" and then "x/lua.lua".
    struct Case {
        const char* module;
        const char* file;
    } cases[] = {
        {"preload/main", "preload/main.lua"}, {"ui.main", "ui/main.lua"}, {"a.b.c", "a/b/c.lua"},
        {"x.lua", "x.lua"},                   {"a.lua.b", "a.lua"},       {"x.lua.lua", "x/lua.lua"},
    };
    for (const Case& c : cases) EXPECT_EQ(moduleFileName(c.module), c.file) << c.module;
}

class ModuleSearcherTest : public testsupport::ScriptEngineFixture {
protected:
    void SetUp() override {
        ScriptEngineFixture::SetUp();
        m_savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({dir.path() + "/"});
        // FileUtils is one shared instance; a path cached by an earlier test could point outside
        // this test's folder.
        FileUtils::getInstance()->purgeCachedEntries();
    }
    void TearDown() override {
        // Restored for the tests that run later in the same process.
        FileUtils::getInstance()->setSearchPaths(m_savedPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        ScriptEngineFixture::TearDown();
    }
    void writeScript(const std::string& name, const std::string& text) {
        // Creates the parent folders first. The path stands in single quotes in the shell command,
        // so a name must not contain one.
        testsupport::runCommand("mkdir -p \"$(dirname '" + dir.file(name) + "')\"");
        testsupport::writeFile(dir.file(name), text);
    }

    testsupport::TempDir dir;

private:
    std::vector<std::string> m_savedPaths;
};

TEST_F(ModuleSearcherTest, AModuleIsReadFromItsFileAndNamedAfterItsPath) {
    // The module returns the chunk name it was compiled under; Lua marks a name that is a file
    // path with a leading "@".
    writeScript("ui/main.lua", "return { source = debug.getinfo(1, 'S').source }");
    writeScript("preload/main.lua", "print('main ran') require 'ui.main'");
    luaEngine->executeScriptFile("preload/main");
    EXPECT_TRUE(logged("[LUA-print] main ran"));
    EXPECT_EQ(eval("package.loaded['ui.main'].source"),
              "@" + FileUtils::getInstance()->fullPathForFilename("ui/main.lua"));
    EXPECT_EQ(eval("package.loaded['ui.main'].source"), "@" + dir.file("ui/main.lua"));
}

TEST_F(ModuleSearcherTest, ACompileErrorNamesTheModuleAndTheFile) {
    writeScript("broken/one.lua", "x = = 1");
    std::string message = run("require 'broken.one'");
    std::string expected = "error loading module broken.one from file broken/one.lua :\n\t";
    // Only the start is compared, because Lua's own syntax message follows the tab.
    EXPECT_EQ(message.compare(0, expected.size(), expected), 0) << message;
    EXPECT_NE(message.find(dir.file("broken/one.lua")), std::string::npos) << message;
}

TEST_F(ModuleSearcherTest, AMissingModuleIsLoggedAndLeftToTheOtherSearchers) {
    std::string message = run("require 'not.there'");
    EXPECT_TRUE(logged("can not get file data of not/there.lua"));
    std::string expected = "module 'not.there' not found:";
    EXPECT_EQ(message.compare(0, expected.size(), expected), 0) << message;
    // Preloaded modules still come first.
    ASSERT_EQ(run("package.preload['not.there'] = function() return 'preloaded' end"), "");
    EXPECT_EQ(eval("require 'not.there'"), "preloaded");
}

}  // namespace
