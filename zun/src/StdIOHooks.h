#pragma once
// The IO hooks over the C standard I/O functions; the handle is a FILE*.

#include "zun/src/FileIOHooks.h"

namespace zun {

void* openStdIO(const char* path, ZunFileAccessMode mode);
int readStdIO(void* buffer, int size, int count, void* handle);
int writeStdIO(const void* buffer, int size, int count, void* handle);
int seekStdIO(void* handle, int offset, ZunFileSeekOrigin origin);
int tellStdIO(void* handle);
int closeStdIO(void* handle);

// The six of them in table order.
FileIOHooks StdIOHooks();

}  // namespace zun
