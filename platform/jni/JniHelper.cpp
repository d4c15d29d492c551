/*
 * Gives native code access to the Java VM from whatever thread it runs on. setJavaVM must come
 * first, as getEnv yields null until then and the lookups fail with it. A thread attached by
 * getEnv is marked in a thread-specific key, which both detachCurrentThread and the thread's end
 * use to undo the attachment. Threads that were attached already carry no mark and are left alone.
 */
#include "platform/jni/JniHelper.h"

#include <pthread.h>

#include "platform/engine/Log.h"
#include "platform/engine/Utf.h"

namespace engine {

namespace {
JavaVM* s_vm = nullptr;
pthread_key_t s_attachedKey;
pthread_once_t s_keyOnce = PTHREAD_ONCE_INIT;

// Threads the helper attached are detached when they end.
void detachAtThreadExit(void*) {
    if (s_vm) s_vm->DetachCurrentThread();
}

void makeKey() { pthread_key_create(&s_attachedKey, detachAtThreadExit); }

// On success the local class reference passes to the caller in info. On failure info is left
// unchanged and no reference is kept.
bool findMethod(JniMethodInfo& info, const char* className, const char* methodName, const char* signature,
                bool isStatic) {
    JNIEnv* env = JniHelper::getEnv();
    if (!env || !className || !methodName || !signature) return false;
    jclass cls = env->FindClass(className);
    if (!cls) {
        // FindClass leaves a Java exception pending, and most JNI calls are not allowed until it
        // is cleared.
        JniHelper::checkAndClearException(env, className);
        printLog("JniHelper: class %s not found", className);
        return false;
    }
    jmethodID method = isStatic ? env->GetStaticMethodID(cls, methodName, signature)
                                : env->GetMethodID(cls, methodName, signature);
    if (!method) {
        JniHelper::checkAndClearException(env, methodName);
        printLog("JniHelper: %smethod %s%s not found in %s", isStatic ? "static " : "", methodName, signature,
                 className);
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}
}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    pthread_once(&s_keyOnce, makeKey);
    s_vm = vm;
}

JavaVM* JniHelper::getJavaVM() { return s_vm; }

JNIEnv* JniHelper::getEnv() {
    if (!s_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = s_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        printLog("JniHelper: GetEnv failed (%d)", rc);
        return nullptr;
    }
    if (s_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        printLog("JniHelper: cannot attach the thread to the Java VM");
        return nullptr;
    }
    pthread_once(&s_keyOnce, makeKey);
    // The value only has to be non-null; it marks the thread as attached by this helper.
    pthread_setspecific(s_attachedKey, env);
    return env;
}

void JniHelper::detachCurrentThread() {
    if (!s_vm) return;
    pthread_once(&s_keyOnce, makeKey);
    if (pthread_getspecific(s_attachedKey)) {
        // The mark is cleared first, so the exit hook does not detach a second time and a later
        // getEnv can attach the thread anew.
        pthread_setspecific(s_attachedKey, nullptr);
        s_vm->DetachCurrentThread();
    }
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    return findMethod(info, className, methodName, signature, true);
}

bool JniHelper::getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature) {
    return findMethod(info, className, methodName, signature, false);
}

std::string JniHelper::jstring2string(jstring s) { return jstring2string(getEnv(), s); }

std::string JniHelper::jstring2string(JNIEnv* env, jstring s) {
    if (!env || !s) return "";
    jsize n = env->GetStringLength(s);
    const jchar* units = env->GetStringChars(s, nullptr);
    if (!units) return "";
    // Copies the units, since the pointer is invalid once ReleaseStringChars has run.
    std::u16string text(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(n));
    env->ReleaseStringChars(s, units);
    std::string utf8;
    // Text with a lone surrogate fails to convert and comes back as an empty string.
    utf16ToUtf8(text, utf8);
    return utf8;
}

bool JniHelper::checkAndClearException(JNIEnv* env, const char* where) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable ex = env->ExceptionOccurred();
    // Cleared before the lookups below, which must not run with an exception pending; the local
    // reference ex keeps the throwable reachable.
    env->ExceptionClear();
    std::string text = "(unknown)";
    if (ex) {
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            auto js = static_cast<jstring>(env->CallObjectMethod(ex, toString));
            // toString can itself throw; the text then stays "(unknown)" and the second exception
            // is cleared below.
            if (!env->ExceptionCheck() && js) {
                const char* chars = env->GetStringUTFChars(js, nullptr);
                if (chars) {
                    text = chars;
                    env->ReleaseStringUTFChars(js, chars);
                }
                env->DeleteLocalRef(js);
            }
            env->ExceptionClear();
        }
        if (throwable) env->DeleteLocalRef(throwable);
        env->DeleteLocalRef(ex);
    }
    printLog("JniHelper: Java exception in %s: %s", where ? where : "?", text.c_str());
    return true;
}

}  // namespace engine
