// The engine console: what the default implementation keeps, drops and prints.

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "zun/src/Console.h"
#include "zun/src/ConsoleZunImpl.h"

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    // The console is one per process, so each test drops it to start with an empty queue and the
    // default implementation.
    void TearDown() override { zun::Console::DestroyInstance(); }
};

TEST_F(ConsoleTest, KeepsLevelZeroAndBelowAndFlushesInOrder) {
    zun::Console* console = zun::Console::GetInstance();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(zun::Console::GetInstance(), console);
    // Levels above 0 are dropped when printed, not at the flush. The kept lines carry their level,
    // and their line breaks come from the messages themselves.
    console->Print(1, "never %d", 1);
    console->Print(0, "first %s", "line\n");
    console->Print(5, "never either\n");
    console->Print(-2, "second %d\n", 2);
    testing::internal::CaptureStdout();
    console->Flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZUN W0] first line\n[ZUN W-2] second 2\n");
    testing::internal::CaptureStdout();
    console->Flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the queue is empty after a flush";
}

TEST_F(ConsoleTest, DropsMessagesBeyond1024) {
    zun::Console* console = zun::Console::GetInstance();
    // Numbers 0 to 1024 make 1025 messages. The first 1024 stay and the newest is lost, so 1023 is
    // the last one printed.
    for (int i = 0; i < 1025; ++i) console->Print(0, "%d\n", i);
    auto* impl = static_cast<zun::ConsoleZunImpl*>(zun::Console::GetImplementation());
    EXPECT_EQ(impl->GetQueuedCount(), 1024u);
    testing::internal::CaptureStdout();
    console->Flush();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ZUN W0] 1023\n"), std::string::npos);
    EXPECT_EQ(out.find("[ZUN W0] 1024\n"), std::string::npos);
}

TEST_F(ConsoleTest, PrintStaticWritesAtOnce) {
    testing::internal::CaptureStdout();
    // Level 3 would be dropped by Print, but this path has no such filter and needs no instance or
    // flush.
    zun::Console::PrintStatic(3, "now %s", "please");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZUN W3] now please");
    // Long messages are cut to the line size.
    testing::internal::CaptureStdout();
    zun::Console::PrintStatic(0, "%s", std::string(3000, 'x').c_str());
    // The prefix counts towards the 1023 characters: its 9 leave room for 1014 of the 3000.
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 1023u);
}

// Keeps every level, unlike the default implementation, so the level 7 message below shows that
// filtering is left to the implementation.
class Recorder : public zun::ConsoleImplInterface {
public:
    void Print(int level, const char* format, va_list args) override {
        char text[256];
        vsnprintf(text, sizeof text, format, args);
        m_lines += std::to_string(level) + ":" + text + ";";
    }
    void Flush() override { m_lines += "flush;"; }
    std::string m_lines;
};

TEST_F(ConsoleTest, FirstImplementationStays) {
    Recorder mine;
    Recorder other;
    zun::Console* console = zun::Console::GetInstance(&mine);
    // An implementation passed once the console exists is ignored, and the same console comes
    // back.
    EXPECT_EQ(zun::Console::GetInstance(&other), console);
    console->Print(7, "x%d", 1);
    console->Flush();
    EXPECT_EQ(mine.m_lines, "7:x1;flush;");
    EXPECT_EQ(other.m_lines, "");
    // Destroying the console leaves an implementation it does not own alone.
    zun::Console::DestroyInstance();
    EXPECT_EQ(zun::Console::GetImplementation(), nullptr);
    // Both recorders live on the stack, so the console must not delete them; this one is still
    // usable here.
    mine.m_lines.clear();
}

}  // namespace
