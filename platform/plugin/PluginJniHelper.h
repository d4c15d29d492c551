#pragma once
// The plug-in framework's JNI support: the Java VM its Java-side plug-ins are reached
// through.

#include <jni.h>

namespace plugin {

class PluginJniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
};

}  // namespace plugin
