// Feeds arbitrary bytes to the "preload.xml" handler, as a downloaded manifest would
// arrive: every input parses or stops with a log line, and the store lives on.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Classes/FileUtilsPackage.h"
#include "platform/engine/Platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A store without an APK over an empty writable directory: storage names from the
    // input are looked up there and never found.
    static FileUtilsPackage* store = [] {
        std::string dir = "/tmp/gc-manifest-fuzz";
        std::string command = "mkdir -p " + dir;
        if (std::system(command.c_str()) != 0) std::abort();
        engine::Platform::setApkPath(dir + "/none.apk");
        engine::Platform::setFilesDir(dir);
        return new FileUtilsPackage;
    }();
    auto* bytes = new unsigned char[size > 0 ? size : 1];
    if (size) std::memcpy(bytes, data, size);
    store->parsePackage(bytes, size);
    store->removeAll();
    return 0;
}
