#pragma once
// Reads the call counters of the Java location helper stand-in (getStartCount,
// getStopCount). Header-only: only JVM tests include it.

#include "platform/jni/JniHelper.h"

namespace testsupport {

// The int a static "()I" method of the location helper returns, or -1.
inline int locationHelperCount(const char* method) {
    engine::JniMethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, "com/gamecore/platform/LocationHelper", method, "()I"))
        return -1;
    jint value = info.env->CallStaticIntMethod(info.classID, info.methodID);
    engine::JniHelper::checkAndClearException(info.env, method);
    info.env->DeleteLocalRef(info.classID);
    return value;
}

}  // namespace testsupport
