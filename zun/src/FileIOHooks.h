#pragma once
// The six IO functions every engine file goes through. The default file system installs
// the standard I/O ones; the sound manager replaces them with its resource-store readers
// once, before any engine thread runs.

namespace zun {

// Standard I/O open modes: 0 "r", 1 "w", 2 "a", 3 "r+", 4 "w+", 5 "a+", 6 "rb", 7 "wb",
// 8 "ab", 9 "r+b", 10 "w+b", 11 "a+b".
enum ZunFileAccessMode : int {
    ZUN_FILE_R = 0,
    ZUN_FILE_W = 1,
    ZUN_FILE_A = 2,
    ZUN_FILE_R_PLUS = 3,
    ZUN_FILE_W_PLUS = 4,
    ZUN_FILE_A_PLUS = 5,
    ZUN_FILE_RB = 6,
    ZUN_FILE_WB = 7,
    ZUN_FILE_AB = 8,
    ZUN_FILE_R_PLUS_B = 9,
    ZUN_FILE_W_PLUS_B = 10,
    ZUN_FILE_A_PLUS_B = 11,
};

enum ZunFileSeekOrigin : int {
    ZUN_SEEK_BEGIN = 0,
    ZUN_SEEK_CURRENT = 1,
    ZUN_SEEK_END = 2,
};

struct FileIOHooks {
    // Items read.
    int (*read)(void* buffer, int size, int count, void* handle);
    // Items written.
    int (*write)(const void* buffer, int size, int count, void* handle);
    // 0 on success.
    int (*seek)(void* handle, int offset, ZunFileSeekOrigin origin);
    int (*tell)(void* handle);
    // An opaque handle, or null.
    void* (*open)(const char* path, ZunFileAccessMode mode);
    int (*close)(void* handle);
};

}  // namespace zun
