/*
 * Holds the platform settings in file-level variables behind static accessors that may be called
 * from different threads. The strings share one mutex and are returned as copies, because a
 * reference would still be in use after the lock is gone. The density is a single number, so an
 * atomic is enough for it.
 */
#include "platform/engine/Platform.h"

#include <atomic>
#include <mutex>

namespace engine {

namespace {
std::mutex s_mutex;
std::string s_apkPath;
std::string s_filesDir;
std::string s_systemFontPath = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
std::string s_fallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
std::atomic<int> s_dpi{160};
}  // namespace

void Platform::setApkPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_apkPath = path;
}

std::string Platform::apkPath() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_apkPath;
}

void Platform::setFilesDir(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_mutex);
    // Trailing slashes are trimmed so that callers can append their own: "/data/app//" is stored
    // as "/data/app". A lone "/" is kept, since the loop stops at one character.
    s_filesDir = path;
    while (s_filesDir.size() > 1 && s_filesDir.back() == '/') s_filesDir.pop_back();
}

std::string Platform::filesDir() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_filesDir;
}

void Platform::setSystemFontPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_systemFontPath = path;
}

std::string Platform::systemFontPath() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_systemFontPath;
}

void Platform::setFallbackFontPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_fallbackFontPath = path;
}

std::string Platform::fallbackFontPath() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_fallbackFontPath;
}

void Platform::setDpi(int dpi) {
    if (dpi > 0) s_dpi = dpi;
}

int Platform::dpi() { return s_dpi; }

}  // namespace engine
