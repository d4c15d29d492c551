#pragma once
// What parsing a RIFF/WAVE file leaves behind: the header fields, the format, the fact
// sample count and the list of data chunks. Integers are little-endian in the file.

#include <cstdint>

#include "zun/src/DataNode.h"

namespace zun {

struct WaveChunk {
    static constexpr uint16_t kFormatPCM = 1;
    static constexpr uint16_t kFormatMSADPCM = 2;
    static constexpr uint16_t kFormatIMAADPCM = 17;

    char m_riffTag[4] = {0, 0, 0, 0};
    uint32_t m_riffSize = 0;
    char m_formType[4] = {0, 0, 0, 0};

    char m_fmtTag[4] = {0, 0, 0, 0};
    uint32_t m_fmtSize = 0;
    uint16_t m_formatTag = 0;
    uint16_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_avgBytesPerSec = 0;
    uint16_t m_blockAlign = 0;
    uint16_t m_bitsPerSample = 0;
    // Where the fmt chunk's bytes start in the file (the extension follows its first 16).
    int32_t m_fmtOffset = 0;

    char m_dataTag[4] = {0, 0, 0, 0};
    uint32_t m_dataSize = 0;

    char m_factTag[4] = {0, 0, 0, 0};
    uint32_t m_factSize = 0;
    uint32_t m_factSamples = 0;

    DataNode* m_dataChunks = nullptr;

    bool IsRiffWave() const;
    // Frees the data chunk list and clears every field.
    void Clear();
};

}  // namespace zun
