/*
 * Wraps the C stdio calls in functions with the hook signatures and hands them out as one table.
 * openStdIO yields the handle that the other functions cast straight back to FILE*, so they need a
 * handle that is open and came from here.
 */
#include "zun/src/StdIOHooks.h"

#include <cstdio>

namespace zun {

namespace {
// Indexed by the numeric value of ZunFileAccessMode, so the order must follow that enum.
const char* const kModeStrings[] = {"r", "w", "a", "r+", "w+", "a+", "rb", "wb", "ab", "r+b", "w+b", "a+b"};
constexpr int kModeCount = sizeof(kModeStrings) / sizeof(kModeStrings[0]);
}  // namespace

void* openStdIO(const char* path, ZunFileAccessMode mode) {
    int index = static_cast<int>(mode);
    if (!path || index < 0 || index >= kModeCount) return nullptr;
    return std::fopen(path, kModeStrings[index]);
}

int readStdIO(void* buffer, int size, int count, void* handle) {
    // A negative int would turn into a huge size_t in the call below.
    if (size <= 0 || count <= 0) return 0;
    // Counts whole items, not bytes: with size 4, count 10 and 22 bytes left, the result is 5.
    return static_cast<int>(std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count),
                                       static_cast<FILE*>(handle)));
}

int writeStdIO(const void* buffer, int size, int count, void* handle) {
    if (size <= 0 || count <= 0) return 0;
    return static_cast<int>(std::fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count),
                                        static_cast<FILE*>(handle)));
}

int seekStdIO(void* handle, int offset, ZunFileSeekOrigin origin) {
    // An origin that is neither end nor current counts as the beginning. From the end, fseek takes
    // negative offsets to go back, unlike the stream cursors.
    int whence = SEEK_SET;
    if (origin == ZUN_SEEK_END) whence = SEEK_END;
    if (origin == ZUN_SEEK_CURRENT) whence = SEEK_CUR;
    return std::fseek(static_cast<FILE*>(handle), offset, whence);
}

int tellStdIO(void* handle) { return static_cast<int>(std::ftell(static_cast<FILE*>(handle))); }

int closeStdIO(void* handle) { return std::fclose(static_cast<FILE*>(handle)); }

FileIOHooks StdIOHooks() {
    return FileIOHooks{&readStdIO, &writeStdIO, &seekStdIO, &tellStdIO, &openStdIO, &closeStdIO};
}

}  // namespace zun
