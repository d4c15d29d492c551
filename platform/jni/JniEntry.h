#pragma once
// No C++ exception may cross into the Java VM, which would end the process: every JNI
// entry runs its body through jniEntry, which catches whatever the body throws, logs one
// line naming the entry and returns the fallback.

#include <exception>
#include <utility>

#include "platform/engine/Log.h"

namespace engine {

template <class Result, class Body>
Result jniEntry(const char* entry, Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        printLog("JNI entry %s: exception: %s", entry, e.what());
    } catch (...) {
        printLog("JNI entry %s: unknown exception", entry);
    }
    return fallback;
}

template <class Body>
void jniEntry(const char* entry, Body&& body) noexcept {
    jniEntry(entry, 0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

}  // namespace engine
