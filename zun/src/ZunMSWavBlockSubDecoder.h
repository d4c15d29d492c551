#pragma once
// Shared part of the two ADPCM readers: the first data chunk is decoded one block at a
// time into a buffer that requests are served from.

#include <cstdint>

#include "zun/src/ZunMSWavSubDecoder.h"

namespace zun {

class ZunMSWavBlockSubDecoder : public ZunMSWavSubDecoder {
public:
    ZunMSWavBlockSubDecoder(StreamCursorInterface* stream, const WaveChunk* chunk);
    ~ZunMSWavBlockSubDecoder() override;

    // 16-bit frames; a looping reader continues from frame 0 within the same call.
    int Decode(void* out, int bytes) override;
    bool HasData() override;

    uint32_t GetSamplesPerBlock() const { return m_samplesPerBlock; }

protected:
    // Decodes the next block into out: the frames it holds, at most up to the total.
    virtual int DecodeBlock(int16_t* out) = 0;

    // Allocates the block buffers for blocks of blockAlign bytes decoding to at most
    // maxFrames frames; false when memory is short.
    bool AllocateBuffers(uint32_t rawBytes, uint32_t maxFrames);
    // Reads the next block of the chunk into the raw buffer (zero past what came): the
    // byte count, 0 when nothing came.
    int ReadBlock();
    // Frames a block may give from the current position on.
    int ClampToTotal(int frames) const;
    // Positions at frame, which must lie within 0..total.
    void SeekWithinTotal(uint32_t frame);
    bool HasFramesLeft() const;

    uint32_t m_blockAlign = 0;
    uint32_t m_samplesPerBlock = 0;
    int m_firstDataOffset = 0;
    unsigned char* m_rawBlock = nullptr;
    uint32_t m_rawBytes = 0;
    int16_t* m_decodedBlock = nullptr;
    int m_framesHeld = 0;
    int m_framesDelivered = 0;
};

}  // namespace zun
