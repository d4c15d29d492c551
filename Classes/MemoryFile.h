#pragma once
// A stdio FILE* over a memory buffer (glibc's fopencookie). Reads and writes stay inside
// the buffer (it cannot grow); seeks past its end fail. fclose frees the buffer with
// delete[], so it must come from new[].

#include <cstddef>
#include <cstdio>

// Takes ownership of buffer. The mode is ignored (the handle reads and writes).
FILE* openMemoryFile(unsigned char* buffer, size_t size, const char* mode);
