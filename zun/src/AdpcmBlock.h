#pragma once
// Expansion of one ADPCM block into interleaved 16-bit frames, shared by the WAV readers
// and the interactive-music codecs. A block may be cut short (the last one of a stream):
// what arrived is decoded, bytes missing from the last group read as zero.

#include <cstdint>

#include "zun/src/AdpcmDecoder.h"
#include "zun/src/ZunMSWavSubDecoderMSADPCM.h"

namespace zun {

// IMA ADPCM: per channel a 4-byte header (first sample, step index, reserved), then groups
// of one 32-bit word per channel, 8 samples each. Frames a block of bytes gives (0 when
// the headers are incomplete).
int ImaBlockFrames(int bytes, int channels);
// Frames written to out, which holds ImaBlockFrames(bytes, channels) frames.
int DecodeImaBlock(const unsigned char* block, int bytes, int channels, AdpcmState* states, int16_t* out);

// Microsoft ADPCM, mono or stereo: predictor indices, deltas, sample 1 and sample 2 for
// every channel, then a nibble per sample. Frames a block of bytes gives (0 when the
// headers are incomplete).
int MsBlockFrames(int bytes, int channels);
// A predictor index beyond the coefficients uses the last pair (all zero without any).
int DecodeMsBlock(const unsigned char* block, int bytes, int channels, const int16_t (*coefficients)[2],
                  int coefficientCount, MsAdpcmState* states, int16_t* out);

}  // namespace zun
