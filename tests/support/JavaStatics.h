#pragma once
// Reaches the Java stand-ins' statics from JVM tests: int counters read through static
// "()I" methods, and system properties the stand-ins read at run time. Header-only: only
// JVM tests include it.

#include <string>

#include "platform/jni/JniHelper.h"

namespace testsupport {

// The int a static "()I" method returns, or -1.
inline int javaStaticInt(const char* className, const char* method) {
    engine::JniMethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, className, method, "()I")) return -1;
    jint value = info.env->CallStaticIntMethod(info.classID, info.methodID);
    if (engine::JniHelper::checkAndClearException(info.env, method)) value = -1;
    info.env->DeleteLocalRef(info.classID);
    return value;
}

// System.setProperty(name, value); true when it was set.
inline bool setJavaProperty(const std::string& name, const std::string& value) {
    engine::JniMethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, "java/lang/System", "setProperty",
                                                "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"))
        return false;
    jstring key = info.env->NewStringUTF(name.c_str());
    jstring text = info.env->NewStringUTF(value.c_str());
    jobject previous = info.env->CallStaticObjectMethod(info.classID, info.methodID, key, text);
    bool failed = engine::JniHelper::checkAndClearException(info.env, "System.setProperty");
    if (previous) info.env->DeleteLocalRef(previous);
    info.env->DeleteLocalRef(text);
    info.env->DeleteLocalRef(key);
    info.env->DeleteLocalRef(info.classID);
    return !failed;
}

}  // namespace testsupport
