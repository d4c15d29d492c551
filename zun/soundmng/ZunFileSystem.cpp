/*
 * Connects the audio engine's file callbacks to the resource packages. openFunc wraps a package
 * file in a PureFile and returns it as an opaque handle, the other hooks cast that handle back and
 * forward the call, and closeFunc ends its life. Hooks collects the functions into the table that
 * the sound manager installs.
 */
#include "zun/soundmng/ZunFileSystem.h"

#include <new>

#include "Classes/FileUtilsPackage.h"
#include "platform/engine/Log.h"
#include "zun/soundmng/PureFile.h"

namespace zun {

void* ZunFileSystem::openFunc(const char* path, ZunFileAccessMode) {
    FileUtilsPackage* files = FileUtilsPackage::defaultFileUtilsPackage();
    FILE* handle = files && path ? files->getFileHandle(path, "rb") : nullptr;
    if (!handle) {
        engine::printLog("open sound file error %s", path ? path : "(null)");
        return nullptr;
    }
    auto* file = new (std::nothrow) PureFile(handle);
    // Without a PureFile nobody owns the stdio handle, so it is closed here and the null pointer
    // is returned as a failed open.
    if (!file) std::fclose(handle);
    // The cast comes before the conversion to void*, because the other hooks cast back to
    // SoundFileInterface and both sides must use the same pointer type.
    return static_cast<SoundFileInterface*>(file);
}

int ZunFileSystem::readFunc(void* buffer, int size, int count, void* file) {
    return file ? static_cast<SoundFileInterface*>(file)->read(buffer, size, count) : 0;
}

int ZunFileSystem::writeFunc(const void*, int, int, void*) { return 0; }

int ZunFileSystem::seekFunc(void* file, int offset, ZunFileSeekOrigin origin) {
    return file ? static_cast<SoundFileInterface*>(file)->seek(offset, origin) : -1;
}

int ZunFileSystem::tellFunc(void* file) { return file ? static_cast<SoundFileInterface*>(file)->tell() : -1; }

int ZunFileSystem::closeFunc(void* file) {
    if (!file) return -1;
    auto* sound = static_cast<SoundFileInterface*>(file);
    int result = sound->close();
    // The handle is dead after this call, whatever result close gave.
    delete sound;
    return result;
}

FileIOHooks ZunFileSystem::Hooks() {
    FileIOHooks hooks;
    hooks.read = readFunc;
    hooks.write = writeFunc;
    hooks.seek = seekFunc;
    hooks.tell = tellFunc;
    hooks.open = openFunc;
    hooks.close = closeFunc;
    return hooks;
}

}  // namespace zun
