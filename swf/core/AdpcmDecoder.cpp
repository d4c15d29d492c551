/*
 * Unpacks ADPCM sound bits into 16-bit samples. The code width is read once; each packet then
 * reloads every channel's sample and step index, and applyCode advances both one code at a time.
 * Within a packet each sample builds on the previous one, so codes have to be read in order.
 */
#include "swf/core/AdpcmDecoder.h"

#include "swf/core/Stream.h"

namespace swf {

namespace {

constexpr int kPacketSamples = 4096;
constexpr int kMaxStepIndex = 88;

const int kStepTable[kMaxStepIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Index moves by the magnitude of the code (the code without its sign bit).
const int kIndex2[2] = {-1, 2};
const int kIndex3[4] = {-1, -1, 2, 4};
const int kIndex4[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int kIndex5[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
const int* const kIndexTables[4] = {kIndex2, kIndex3, kIndex4, kIndex5};

struct ChannelState {
    int sample = 0;
    int index = 0;
};

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

void applyCode(ChannelState& state, int code, int codeBits, const int* indexTable) {
    const int signBit = 1 << (codeBits - 1);
    const int magnitude = code & (signBit - 1);
    // The step of the current index is used before the index moves. With 4-bit codes at index 0
    // (step 7), code 3 gives (3 * 2 + 1) * 7 >> 3 = 6, and code 11, the same with the sign bit,
    // subtracts 6.
    const int delta = ((magnitude * 2 + 1) * kStepTable[state.index]) >> (codeBits - 1);
    state.sample = clamp((code & signBit) ? state.sample - delta : state.sample + delta, -32768, 32767);
    state.index = clamp(state.index + indexTable[magnitude], 0, kMaxStepIndex);
}

}  // namespace

int64_t maxAdpcmSamples(int64_t bits, int channels) {
    if (bits <= 0 || channels <= 0) return 0;
    // Packet headers are ignored, so this is an upper bound: 64 bits of stereo give 16.
    return bits / (2 * channels);
}

void decodeSwfAdpcm(Stream* in, int sampleCount, int channels, int16_t* out) {
    if (sampleCount <= 0 || channels < 1 || channels > 2) return;
    const int codeBits = in->readUInt(2) + 2;
    // Widths run from 2 to 5, so this picks one of the four tables.
    const int* indexTable = kIndexTables[codeBits - 2];
    ChannelState states[2];
    int done = 0;
    while (done < sampleCount) {
        for (int c = 0; c < channels; ++c) {
            states[c].sample = in->readSInt(16);
            states[c].index = clamp(in->readUInt(6), 0, kMaxStepIndex);
            *out++ = static_cast<int16_t>(states[c].sample);
        }
        const int remaining = sampleCount - done;
        const int packetEnd = done + (remaining < kPacketSamples ? remaining : kPacketSamples);
        // The header already supplied one sample, so counting starts one further on. For 5000
        // samples the first packet reads 4095 codes per channel and the second 903.
        for (++done; done < packetEnd; ++done) {
            for (int c = 0; c < channels; ++c) {
                applyCode(states[c], in->readUInt(codeBits), codeBits, indexTable);
                *out++ = static_cast<int16_t>(states[c].sample);
            }
        }
    }
}

}  // namespace swf
