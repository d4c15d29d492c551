#pragma once
// Settings of the platform layer that the shell provides before the engine starts: where
// the APK lies, which directory is the app's own (the writable directory), which font
// face draws device text, and the screen's density.

#include <string>

namespace engine {

class Platform {
public:
    static void setApkPath(const std::string& path);
    static std::string apkPath();

    // The app's files directory; the writable path is this with a trailing "/".
    static void setFilesDir(const std::string& path);
    static std::string filesDir();

    // The face every device font name is drawn with (rich text, and the Flash player's
    // device fonts). Defaults to Debian's Droid Sans Fallback.
    static void setSystemFontPath(const std::string& path);
    static std::string systemFontPath();
    // The face for the characters the system face lacks (Debian's Droid Sans Fallback has
    // no Latin letters). Defaults to Debian's DejaVu Sans.
    static void setFallbackFontPath(const std::string& path);
    static std::string fallbackFontPath();

    // The screen's dots per inch; 160 (Android's baseline density) unless set. Values
    // that are not positive are ignored.
    static void setDpi(int dpi);
    static int dpi();
};

}  // namespace engine
