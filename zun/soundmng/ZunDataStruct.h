#pragma once
// One sound of the sound manager, addressed by its index in the manager's table. Records
// are never removed, only marked free and reused.

#include <cstdint>
#include <string>

namespace zun {

class DataHandle;

struct ZunDataStruct {
    // Not in use; loadSnd may take it.
    bool m_free = false;
    // The file name as the script gave it.
    std::string m_path;
    // The loaded data, owned by the record; null until the first play loads it.
    DataHandle* m_data = nullptr;
    // As far as the finish notice is concerned, not playing.
    bool m_done = true;
    // 0: no limit.
    int32_t m_instanceLimit = 0;
    // Handler reference of the script function told when the sound finishes; 0: none.
    int32_t m_finishHandler = 0;
    int32_t m_decoderType = 0;
};

}  // namespace zun
