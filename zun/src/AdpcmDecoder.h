#pragma once
// IMA ADPCM expansion with the standard step and index tables.

#include <cstdint>

namespace zun {

// One channel's IMA state.
struct AdpcmState {
    int16_t m_predicted = -1;
    int8_t m_stepIndex = 0;
};

class AdpcmDecoder {
public:
    static constexpr int kStepCount = 89;
    static const int16_t cAdpcmStepSizeTable[kStepCount];
    static const int8_t cAdpcmIndexTable[16];

    // Expands count nibbles of word, lowest first, writing every stride-th sample.
    static void DecodeAdpcm(uint32_t word, AdpcmState& state, int16_t* out, int stride, int count);
};

}  // namespace zun
