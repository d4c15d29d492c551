#pragma once
// Reaches the Java stand-ins' statics from JVM tests: what they record about the calls they
// received (the value of a static getter without arguments), and the system properties
// they read at run time. Header-only: only JVM tests include it.

#include <jni.h>

#include <cmath>
#include <string>

#include "platform/jni/JniHelper.h"

namespace testsupport {

template <class T>
T javaStaticGetter(const char* className, const char* method, const char* signature,
                   T (JNIEnv::*call)(jclass, jmethodID, ...), T failed) {
    engine::JniMethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, className, method, signature)) return failed;
    T value = (info.env->*call)(info.classID, info.methodID);
    if (engine::JniHelper::checkAndClearException(info.env, method)) value = failed;
    info.env->DeleteLocalRef(info.classID);
    return value;
}

// The int a static "()I" method of className returns, or -1 when it cannot be called.
inline int javaStaticInt(const char* className, const char* method) {
    return javaStaticGetter<jint>(className, method, "()I", &JNIEnv::CallStaticIntMethod, -1);
}

// The float a static "()F" method of className returns, or NaN when it cannot be called.
inline float javaStaticFloat(const char* className, const char* method) {
    return javaStaticGetter<jfloat>(className, method, "()F", &JNIEnv::CallStaticFloatMethod, NAN);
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

// System.clearProperty(name); true when it was cleared.
inline bool clearJavaProperty(const std::string& name) {
    engine::JniMethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, "java/lang/System", "clearProperty",
                                                "(Ljava/lang/String;)Ljava/lang/String;"))
        return false;
    jstring key = info.env->NewStringUTF(name.c_str());
    jobject previous = info.env->CallStaticObjectMethod(info.classID, info.methodID, key);
    bool failed = engine::JniHelper::checkAndClearException(info.env, "System.clearProperty");
    if (previous) info.env->DeleteLocalRef(previous);
    info.env->DeleteLocalRef(key);
    info.env->DeleteLocalRef(info.classID);
    return !failed;
}

}  // namespace testsupport
