#pragma once
// Reads what the Java stand-ins record about the calls they received: the value of a
// static getter without arguments. Header-only: only JVM tests include it.

#include <jni.h>

#include <cmath>

#include "platform/jni/JniHelper.h"

namespace testsupport {

template <class T>
T javaStaticGetter(const char* className, const char* method, const char* signature,
                   T (JNIEnv::*call)(jclass, jmethodID, ...), T failed) {
    engine::JniMethodInfo info;
    if (!engine::JniHelper::getStaticMethodInfo(info, className, method, signature)) return failed;
    T value = (info.env->*call)(info.classID, info.methodID);
    engine::JniHelper::checkAndClearException(info.env, method);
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

}  // namespace testsupport
