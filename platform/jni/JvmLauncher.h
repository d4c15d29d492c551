#pragma once
// Starts a Java VM inside this process (tests and native tools; the shell instead loads
// the library from a running VM). A process can create only one VM, so the launcher
// makes it once and keeps it until exit. The VM runs with -Xcheck:jni and the platform's
// Java stand-ins on its class path.

#include <jni.h>

#include <string>
#include <vector>

namespace engine {

class JvmLauncher {
public:
    // The process's VM, created on first call with the stand-in jar and the extra options
    // (e.g. "-Dname=value"; only the first call's options count). Also hands the VM to
    // JniHelper. Null when it cannot be started (the reason is logged).
    static JavaVM* shared(const std::vector<std::string>& extraOptions = {});

    // The jar with the platform's Java stand-ins.
    static std::string standInJar();
};

}  // namespace engine
