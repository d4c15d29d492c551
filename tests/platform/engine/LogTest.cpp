/*
 * Checks how log messages are buffered, cut to length and handed to listeners. Messages wait in a
 * ring that is appended to qmf.log when the 128th arrives or on a flush. The ring is shared by the
 * tests, so those that read the file first flush leftovers into their own directory and delete the
 * result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

using namespace engine;
using testsupport::readText;

TEST(LogTest, FullRingIsAppendedToQmfLogInOrder) {
    testsupport::TempDir dir;
    Platform::setFilesDir(dir.path());
    flushLogBuffer();  // start from an empty ring
    std::remove(dir.file("qmf.log").c_str());
    for (int i = 0; i < 127; ++i) printLog("line %d", i);
    EXPECT_FALSE(std::ifstream(dir.file("qmf.log")).good());  // not full yet
    printLog("line %d", 127);
    std::string expected;
    for (int i = 0; i < 128; ++i) expected += "line " + std::to_string(i) + "\r\n";
    EXPECT_EQ(readText(dir.file("qmf.log")), expected);

    printLog("after");
    fflushLogBuffer();
    EXPECT_EQ(readText(dir.file("qmf.log")), expected + "after\r\n");
}

TEST(LogTest, LongMessagesAreCutTo16KB) {
    testsupport::TempDir dir;
    Platform::setFilesDir(dir.path());
    flushLogBuffer();
    std::remove(dir.file("qmf.log").c_str());
    std::vector<std::string> seen;
    // The listener holds a reference to seen, so it is removed before seen goes out of scope.
    int id = addLogListener([&seen](const std::string& m) { seen.push_back(m); });
    std::string big(20 * 1024, 'x');
    printLog("%s", big.c_str());
    printLogText(big.c_str());
    removeLogListener(id);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].size(), kMaxLogLength);
    EXPECT_EQ(seen[1].size(), kMaxLogLength);
    flushLogBuffer();
    // Each message is followed by a carriage return and a line feed, hence the 2.
    EXPECT_EQ(readText(dir.file("qmf.log")).size(), 2 * (kMaxLogLength + 2));
}

TEST(LogTest, TextIsNeverUsedAsAFormat) {
    std::vector<std::string> seen;
    int id = addLogListener([&seen](const std::string& m) { seen.push_back(m); });
    // Taken as a format, this would read arguments that were not passed.
    printLogText("100%s %n");
    removeLogListener(id);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "100%s %n");
}
