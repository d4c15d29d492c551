#pragma once
// Reads the call counters of the Java location helper stand-in (getStartCount,
// getStopCount). Header-only: only JVM tests include it.

#include "tests/support/JavaStaticCalls.h"

namespace testsupport {

// The int a static "()I" method of the location helper returns, or -1.
inline int locationHelperCount(const char* method) {
    return javaStaticInt("com/gamecore/platform/LocationHelper", method);
}

}  // namespace testsupport
