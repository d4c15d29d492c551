#pragma once
// The audio engine's IO hooks over the resource packages: every file the engine opens
// comes from FileUtilsPackage (opened "rb", whatever the engine asks for), so sounds are
// found by their bare names in the manifest. The handle is a SoundFileInterface.

#include "zun/src/FileIOHooks.h"

namespace zun {

class ZunFileSystem {
public:
    // Null, with the log line "open sound file error <path>", when the packages do not
    // have the file.
    static void* openFunc(const char* path, ZunFileAccessMode mode);
    static int readFunc(void* buffer, int size, int count, void* file);
    // Writes nothing: 0.
    static int writeFunc(const void* buffer, int size, int count, void* file);
    static int seekFunc(void* file, int offset, ZunFileSeekOrigin origin);
    static int tellFunc(void* file);
    // Closes and destroys the file object.
    static int closeFunc(void* file);

    // The six of them in table order.
    static FileIOHooks Hooks();
};

}  // namespace zun
