/*
 * Turns one compressed block into interleaved 16-bit samples, for IMA and for Microsoft ADPCM.
 * Each decoder first asks its frame-count function, which also turns away blocks with incomplete
 * headers. It then loads the state of every channel from the headers, writes the samples stored
 * there, and expands the remaining bytes behind them.
 */
#include "zun/src/AdpcmBlock.h"

#include "zun/src/LittleEndian.h"

namespace zun {

namespace {

constexpr int kImaHeaderBytes = 4;
constexpr int kImaGroupBytes = 4;
constexpr int kMsHeaderBytes = 7;

// The little-endian word at offset; bytes at or past the end read as zero.
uint32_t WordAt(const unsigned char* block, int offset, int bytes) {
    uint32_t word = 0;
    for (int i = 0; i < 4 && offset + i < bytes; ++i) word |= static_cast<uint32_t>(block[offset + i]) << (8 * i);
    return word;
}

}  // namespace

int ImaBlockFrames(int bytes, int channels) {
    if (channels <= 0 || bytes < kImaHeaderBytes * channels) return 0;
    int groupBytes = kImaGroupBytes * channels;
    // Rounds up, so a group cut short still counts as 8 frames. A stereo block of 20 bytes has 12
    // after the headers: (12 + 7) / 8 = 2 groups, 17 frames.
    int groups = (bytes - kImaHeaderBytes * channels + groupBytes - 1) / groupBytes;
    return 1 + 8 * groups;
}

int DecodeImaBlock(const unsigned char* block, int bytes, int channels, AdpcmState* states, int16_t* out) {
    int frames = ImaBlockFrames(bytes, channels);
    if (frames == 0) return 0;
    for (int c = 0; c < channels; ++c) {
        const unsigned char* header = block + kImaHeaderBytes * c;
        int16_t sample = LittleEndianS16(header);
        int index = header[2];
        // The byte can hold up to 255, but the step table ends at 88.
        if (index > AdpcmDecoder::kStepCount - 1) index = AdpcmDecoder::kStepCount - 1;
        states[c].m_predicted = sample;
        states[c].m_stepIndex = static_cast<int8_t>(index);
        out[c] = sample;
    }
    int frame = 1;
    int groupBytes = kImaGroupBytes * channels;
    for (int offset = kImaHeaderBytes * channels; offset < bytes; offset += groupBytes) {
        for (int c = 0; c < channels; ++c) {
            uint32_t word = WordAt(block, offset + kImaGroupBytes * c, bytes);
            // The stride interleaves the channels: in stereo, the second channel's first word
            // fills out[3], out[5] and so on up to out[17].
            AdpcmDecoder::DecodeAdpcm(word, states[c], out + static_cast<size_t>(frame) * channels + c, channels, 8);
        }
        frame += 8;
    }
    return frames;
}

int MsBlockFrames(int bytes, int channels) {
    if (channels <= 0 || bytes < kMsHeaderBytes * channels) return 0;
    // Two nibbles per byte plus the two header samples: 70 mono bytes give 63 * 2 + 2 = 128
    // frames, as do 140 stereo bytes.
    return (bytes - kMsHeaderBytes * channels) * 2 / channels + 2;
}

int DecodeMsBlock(const unsigned char* block, int bytes, int channels, const int16_t (*coefficients)[2],
                  int coefficientCount, MsAdpcmState* states, int16_t* out) {
    int frames = MsBlockFrames(bytes, channels);
    if (frames == 0) return 0;
    static const int16_t kNoCoefficients[2] = {0, 0};
    for (int c = 0; c < channels; ++c) {
        MsAdpcmState& state = states[c];
        int predictor = block[c];
        if (predictor >= coefficientCount) predictor = coefficientCount > 0 ? coefficientCount - 1 : 0;
        state.m_predictor = static_cast<uint8_t>(predictor);
        // Header fields lie grouped by kind, not by channel. In stereo the predictors are at 0 and
        // 1, deltas at 2 and 4, sample 1 at 6 and 8, sample 2 at 10 and 12.
        state.m_delta = static_cast<uint16_t>(LittleEndianS16(block + channels + 2 * c));
        state.m_sample1 = LittleEndianS16(block + 3 * channels + 2 * c);
        state.m_sample2 = LittleEndianS16(block + 5 * channels + 2 * c);
        // Sample 2 is the older of the pair, so it goes out first.
        out[c] = state.m_sample2;
        out[channels + c] = state.m_sample1;
    }
    auto pair = [&](const MsAdpcmState& state) {
        return coefficientCount > 0 ? coefficients[state.m_predictor] : kNoCoefficients;
    };
    int16_t* sample = out + 2 * channels;
    MsAdpcmState& first = states[0];
    // In mono both references name the same state, so the two nibbles of a byte are successive
    // samples; in stereo the high nibble is the first channel's and the low one the second's.
    MsAdpcmState& second = states[channels - 1];
    for (int offset = kMsHeaderBytes * channels; offset < bytes; ++offset) {
        int byte = block[offset];
        *sample++ = ZunMSWavSubDecoderMSADPCM::DecodeSample(first, byte >> 4, pair(first));
        *sample++ = ZunMSWavSubDecoderMSADPCM::DecodeSample(second, byte & 0x0F, pair(second));
    }
    return frames;
}

}  // namespace zun
