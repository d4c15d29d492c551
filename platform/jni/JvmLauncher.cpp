/*
 * Creates the process's Java VM on the first call to shared and returns the same pointer
 * afterwards. The mutex makes concurrent first callers wait for that one attempt, and JniHelper
 * has the VM before any of them gets it.
 */
#include "platform/jni/JvmLauncher.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "platform/engine/Log.h"
#include "platform/jni/JniHelper.h"

namespace engine {

std::string JvmLauncher::standInJar() {
    if (const char* env = std::getenv("GC_STANDINS_JAR")) return env;
    return GC_STANDINS_JAR;
}

JavaVM* JvmLauncher::shared(const std::vector<std::string>& extraOptions) {
    static std::mutex mutex;
    static JavaVM* vm = nullptr;
    static bool tried = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (tried) return vm;
    // Set before the attempt, so a failure is final too: later calls return null without trying
    // again.
    tried = true;

    std::vector<std::string> texts = {"-Djava.class.path=" + standInJar(), "-Xcheck:jni", "-Xss4m",
                                      "-XX:+UseSerialGC", "-Xmx256m", "-Djava.awt.headless=true"};
    texts.insert(texts.end(), extraOptions.begin(), extraOptions.end());
    std::vector<JavaVMOption> options(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // The options point into the strings of texts, which must therefore stay unchanged until
        // the VM is created.
        options[i].optionString = const_cast<char*>(texts[i].c_str());
        options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the VM does not know makes the creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;

    JNIEnv* env = nullptr;
    jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        printLog("JvmLauncher: JNI_CreateJavaVM failed (%d)", rc);
        vm = nullptr;
        return nullptr;
    }
    JniHelper::setJavaVM(vm);
    return vm;
}

}  // namespace engine
