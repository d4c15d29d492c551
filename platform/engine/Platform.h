#pragma once
// Settings of the platform layer that the shell provides before the engine starts: where
// the APK lies and which directory is the app's own (the writable directory).

#include <string>

namespace engine {

class Platform {
public:
    static void setApkPath(const std::string& path);
    static std::string apkPath();

    // The app's files directory; the writable path is this with a trailing "/".
    static void setFilesDir(const std::string& path);
    static std::string filesDir();
};

}  // namespace engine
