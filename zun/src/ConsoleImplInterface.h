#pragma once
// Where the engine console's messages go.

#include <cstdarg>

#include "zun/src/ZunAlloc.h"

namespace zun {

class ConsoleImplInterface : public ZunAllocated {
public:
    virtual ~ConsoleImplInterface() = default;
    virtual void Print(int level, const char* format, va_list args) = 0;
    virtual void Flush() = 0;
};

}  // namespace zun
