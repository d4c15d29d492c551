#pragma once
// The engine's JNI support: keeps the Java VM the load hook received, gives every thread
// its JNIEnv (attaching it when needed) and looks up Java methods.

#include <jni.h>

#include <string>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference; callers delete it after the call
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The env of the calling thread, attaching the thread to the VM if it is not yet;
    // null without a VM.
    static JNIEnv* getEnv();
    // Detaches the calling thread if this helper attached it.
    static void detachCurrentThread();

    // Finds a static (or instance) method by class, name and signature. On failure the
    // pending Java exception is cleared, a line is logged and false is returned.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    static bool getMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                              const char* signature);

    // Converts a Java string to UTF-8 ("" for null). Goes through the UTF-16 units, since
    // Java's own UTF-8 flavour differs for NUL and characters beyond 16 bits.
    static std::string jstring2string(jstring s);
    static std::string jstring2string(JNIEnv* env, jstring s);
    // True (and the exception described in the log, then cleared) when one was pending.
    static bool checkAndClearException(JNIEnv* env, const char* where);
};

}  // namespace engine
