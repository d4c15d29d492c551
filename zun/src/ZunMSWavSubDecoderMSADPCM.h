#pragma once
// Microsoft ADPCM (format tag 2), mono or stereo, with the coefficient pairs of the fmt
// chunk's extension.

#include "zun/src/ZunMSWavBlockSubDecoder.h"

namespace zun {

// One channel's MS ADPCM state.
struct MsAdpcmState {
    uint8_t m_predictor = 0;
    uint16_t m_delta = 0;
    // The newest sample and the one before.
    int16_t m_sample1 = 0;
    int16_t m_sample2 = 0;
};

class ZunMSWavSubDecoderMSADPCM : public ZunMSWavBlockSubDecoder {
public:
    static constexpr int kMaxCoefficients = 256;
    // Size, samples per block, coefficient count, then the pairs.
    static constexpr int kMaxExtension = 6 + 4 * kMaxCoefficients;
    static const int kAdaptationTable[16];

    ZunMSWavSubDecoderMSADPCM(StreamCursorInterface* stream, const WaveChunk* chunk);

    // Beyond the end (or at it): -1 unless looping wraps it.
    int Seek(unsigned frame) override;

    static int16_t DecodeSample(MsAdpcmState& state, int nibble, const int16_t* coefficients);

    int GetCoefficientCount() const { return m_coefficientCount; }

protected:
    int DecodeBlock(int16_t* out) override;

private:
    bool ReadExtension(const WaveChunk* chunk);

    int16_t m_extraSize = 0;
    int16_t m_coefficientCount = 0;
    int16_t m_coefficients[kMaxCoefficients][2] = {};
    MsAdpcmState m_states[2];
};

}  // namespace zun
