#pragma once
// The engine's logging console: one process-wide object that forwards formatted messages
// to a replaceable implementation (by default ConsoleZunImpl).

#include "zun/src/ConsoleImplInterface.h"
#include "zun/src/Mutex.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class Console : public ZunAllocated {
public:
    // Creates the console on first use. The first implementation given is installed (and
    // not owned); with none a ConsoleZunImpl is created (and owned). Later calls never
    // replace the installed one. Null when the default cannot be created.
    static Console* GetInstance(ConsoleImplInterface* implementation = nullptr);
    // Destroys the console (and the implementation it owns).
    static void DestroyInstance();

    void Print(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Flush();

    // Writes "[ZUN W<level>] <message>" to standard output at once: no lock, no queue.
    static void PrintStatic(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

    static ConsoleImplInterface* GetImplementation() { return s_pConsoleImplementation; }

    static Console* m_pInstance;
    static Mutex m_mutex;
    static ConsoleImplInterface* s_pConsoleImplementation;
    static bool s_isZunImplementation;

private:
    Console() = default;
    ~Console();
};

}  // namespace zun
