/*
 * Queues formatted messages in Print and writes them out in Flush, so printing costs no output
 * until the flush.
 */
#include "zun/src/ConsoleZunImpl.h"

#include <cstdio>

namespace zun {

namespace {
char s_formatBuffer[ConsoleZunImpl::kMaxMessage + 1];
constexpr size_t kMaxLine = 1023;
}  // namespace

void ConsoleZunImpl::Print(int level, const char* format, va_list args) {
    if (level >= 1 || !format) return;
    // A full queue drops the new message and keeps the older ones.
    if (m_entries.size() >= kMaxEntries) return;
    std::vsnprintf(s_formatBuffer, sizeof s_formatBuffer, format, args);
    m_entries.push_back(Entry{level, ZunString(s_formatBuffer)});
}

void ConsoleZunImpl::Flush() {
    while (!m_entries.empty()) {
        const Entry& entry = m_entries.front();
        char line[kMaxLine + 1];
        // Text is cut a second time here: up to 2047 characters were queued, but prefix and text
        // together get 1023.
        std::snprintf(line, sizeof line, "[ZUN W%d] %s", entry.m_level, entry.m_text.c_str());
        short colours = consoleGetColours();
        SetColor(entry.m_level);
        std::printf("%s", line);
        consoleSetColours(colours);
        // entry refers into the list, so it must not be used after this.
        m_entries.pop_front();
    }
    std::fflush(stdout);
}

void SetColor(int) {}

short consoleGetColours() { return 0; }

void consoleSetColours(short) {}

}  // namespace zun
