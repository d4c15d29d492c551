#pragma once
// One "data" chunk of a WAV file, in a list kept in file order.

#include <cstdint>

#include "zun/src/ZunAlloc.h"

namespace zun {

struct DataNode : public ZunAllocated {
    // File offset of the chunk's 8-byte header.
    int32_t m_offset = 0;
    // Data size in bytes.
    int32_t m_size = 0;
    DataNode* m_next = nullptr;

    // Frees a whole list.
    static void DropNodes(DataNode* head);
};

}  // namespace zun
