#pragma once
// IMA ADPCM (format tag 17), up to 8 channels: per channel a 4-byte block header, then
// groups of one 32-bit word (8 samples) per channel.

#include "zun/src/AdpcmDecoder.h"
#include "zun/src/ZunMSWavBlockSubDecoder.h"

namespace zun {

class ZunMSWavSubDecoderIMAADPCM : public ZunMSWavBlockSubDecoder {
public:
    static constexpr int kMaxChannels = 8;

    ZunMSWavSubDecoderIMAADPCM(StreamCursorInterface* stream, const WaveChunk* chunk);

    // Beyond the end: wraps when looping, else moves to the end.
    int Seek(unsigned frame) override;

protected:
    int DecodeBlock(int16_t* out) override;

private:
    AdpcmState m_states[kMaxChannels];
};

}  // namespace zun
