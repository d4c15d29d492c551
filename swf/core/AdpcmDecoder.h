#pragma once
// The SWF ADPCM sound coding: a 2-bit field giving codes of 2 to 5 bits, then packets of
// up to 4,096 samples per channel. A packet starts, per channel, with its first sample as
// a signed 16-bit value and a 6-bit index into the IMA step table, followed by one code
// per channel (left before right) for each further sample.

#include <cstdint>

namespace swf {

class Stream;

// The most samples per channel that `bits` bits of ADPCM data can code (every sample
// costs at least one 2-bit code per channel).
int64_t maxAdpcmSamples(int64_t bits, int channels);

// Decodes exactly sampleCount samples per channel from the stream into `out`, which
// holds sampleCount x channels values (interleaved, left first). Data that runs out reads
// as zero bits; nothing is ever written past sampleCount x channels values.
void decodeSwfAdpcm(Stream* in, int sampleCount, int channels, int16_t* out);

}  // namespace swf
