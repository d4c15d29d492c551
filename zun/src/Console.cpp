/*
 * Creates the process-wide console on demand and passes formatted messages to whichever
 * implementation is installed. GetInstance sets up both under m_mutex, and Print and Flush then
 * forward through s_pConsoleImplementation under the same mutex, so an implementation sees one of
 * those calls at a time. PrintStatic bypasses all of this and works without an instance.
 */
#include "zun/src/Console.h"

#include <cstdarg>
#include <cstdio>

#include "zun/src/ConsoleZunImpl.h"

namespace zun {

Console* Console::m_pInstance = nullptr;
Mutex Console::m_mutex;
ConsoleImplInterface* Console::s_pConsoleImplementation = nullptr;
bool Console::s_isZunImplementation = true;

namespace {
constexpr size_t kMaxStatic = 1023;
}

Console* Console::GetInstance(ConsoleImplInterface* implementation) {
    MutexLock lock(m_mutex);
    if (!m_pInstance) m_pInstance = new Console();
    if (!m_pInstance) return nullptr;
    if (s_pConsoleImplementation) return m_pInstance;
    if (implementation) {
        s_pConsoleImplementation = implementation;
        s_isZunImplementation = false;
        return m_pInstance;
    }
    s_pConsoleImplementation = new ConsoleZunImpl();
    s_isZunImplementation = true;
    if (!s_pConsoleImplementation) {
        delete m_pInstance;
        m_pInstance = nullptr;
    }
    return m_pInstance;
}

void Console::DestroyInstance() { delete m_pInstance; }

Console::~Console() {
    MutexLock lock(m_mutex);
    // The flag records ownership: an implementation passed in by the caller is merely forgotten
    // here, while the default one is deleted.
    if (s_isZunImplementation) delete s_pConsoleImplementation;
    s_pConsoleImplementation = nullptr;
    s_isZunImplementation = true;
    m_pInstance = nullptr;
}

void Console::Print(int level, const char* format, ...) {
    MutexLock lock(m_mutex);
    if (!s_pConsoleImplementation) return;
    va_list args;
    va_start(args, format);
    s_pConsoleImplementation->Print(level, format, args);
    va_end(args);
}

void Console::Flush() {
    MutexLock lock(m_mutex);
    if (s_pConsoleImplementation) s_pConsoleImplementation->Flush();
}

void Console::PrintStatic(int level, const char* format, ...) {
    char message[kMaxStatic + 1] = "";
    va_list args;
    va_start(args, format);
    if (format) std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    char line[kMaxStatic + 1];
    // The prefix shares the 1023 characters, so "[ZUN W0] " (9 characters) leaves room for 1014 of
    // the message. A null format prints the prefix alone.
    std::snprintf(line, sizeof line, "[ZUN W%d] %s", level, message);
    std::printf("%s", line);
    std::fflush(stdout);
}

}  // namespace zun
