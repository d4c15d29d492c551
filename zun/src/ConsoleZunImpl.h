#pragma once
// The default console: keeps messages of level 0 and below (at most 1024 of them) and
// writes them to standard output, oldest first, when flushed, each as "[ZUN W<level>]
// <text>".

#include <cstdarg>

#include "zun/src/ConsoleImplInterface.h"
#include "zun/src/SAllocator.h"

namespace zun {

class ConsoleZunImpl : public ConsoleImplInterface {
public:
    static constexpr size_t kMaxEntries = 1024;
    static constexpr size_t kMaxMessage = 2047;

    // Runs under the console mutex, which also guards the shared format buffer.
    void Print(int level, const char* format, va_list args) override;
    void Flush() override;

    size_t GetQueuedCount() const { return m_entries.size(); }

private:
    struct Entry {
        int m_level;
        ZunString m_text;
    };

    ZunList<Entry> m_entries;
};

// Console colour hooks; they do nothing on this platform.
void SetColor(int color);
short consoleGetColours();
void consoleSetColours(short colours);

}  // namespace zun
