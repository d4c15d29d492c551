/*
 * Tests a parsed header's two tags and resets the structure.
 */
#include "zun/src/WaveChunk.h"

#include <cstring>

namespace zun {

bool WaveChunk::IsRiffWave() const {
    return std::memcmp(m_riffTag, "RIFF", 4) == 0 && std::memcmp(m_formType, "WAVE", 4) == 0;
}

void WaveChunk::Clear() {
    // Freed first, because the reset below overwrites the list pointer.
    DataNode::DropNodes(m_dataChunks);
    *this = WaveChunk();
}

}  // namespace zun
