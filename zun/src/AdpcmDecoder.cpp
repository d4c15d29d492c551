/*
 * Expands 4-bit IMA codes into 16-bit samples, where each code moves the predicted value by parts
 * of the current step and then picks the next step; both values stay in the state between calls,
 * so a channel's words must be decoded in order.
 */
#include "zun/src/AdpcmDecoder.h"

namespace zun {

const int16_t AdpcmDecoder::cAdpcmStepSizeTable[kStepCount] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t AdpcmDecoder::cAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

void AdpcmDecoder::DecodeAdpcm(uint32_t word, AdpcmState& state, int16_t* out, int stride, int count) {
    int predicted = state.m_predicted;
    int index = state.m_stepIndex;
    for (int i = 0; i < count; ++i) {
        int nibble = static_cast<int>((word >> (4 * i)) & 0xF);
        int step = cAdpcmStepSizeTable[index];
        // Bits 4, 2 and 1 add the step, its half and its quarter to a base of one eighth. With
        // step 16, nibble 5 gives 2 + 16 + 4 = 22, and nibble 13 gives -22.
        int diff = step >> 3;
        if (nibble & 4) diff += step;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 1) diff += step >> 2;
        predicted += (nibble & 8) ? -diff : diff;
        // Clamped while still an int, since the cast alone would turn 32768 into -32768.
        if (predicted > 32767) predicted = 32767;
        if (predicted < -32768) predicted = -32768;
        index += cAdpcmIndexTable[nibble];
        // Keeps the next table lookup in range.
        if (index < 0) index = 0;
        if (index > kStepCount - 1) index = kStepCount - 1;
        out[i * stride] = static_cast<int16_t>(predicted);
    }
    state.m_predicted = static_cast<int16_t>(predicted);
    state.m_stepIndex = static_cast<int8_t>(index);
}

}  // namespace zun
