#pragma once
// Linear PCM (format tag 1): plays every data chunk of the file in order.

#include "zun/src/ZunMSWavSubDecoder.h"

namespace zun {

class ZunMSWavSubDecoderPCM : public ZunMSWavSubDecoder {
public:
    ZunMSWavSubDecoderPCM(StreamCursorInterface* stream, const WaveChunk* chunk);

    // Requests are shortened to whole blocks.
    int Decode(void* out, int bytes) override;
    // Beyond the end: wraps when looping, else clamps to the end.
    int Seek(unsigned frame) override;
    bool HasData() override;

    // Sum of all data chunk sizes.
    uint64_t GetDataSize() const;

private:
    // Back to frame 0 for a looping reader; false when the decode call must end.
    bool LoopBack(int written, int& writtenAtLastLoop);

    uint32_t m_frameBytes = 0;
    uint32_t m_blockAlign = 0;
};

}  // namespace zun
