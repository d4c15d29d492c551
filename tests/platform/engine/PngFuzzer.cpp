// Feeds arbitrary bytes to the PNG reader: every input gives an image or false.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/GLView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (engine::readPngFromMemory(data, size, rgba, width, height) &&
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        __builtin_trap();
    return 0;
}
