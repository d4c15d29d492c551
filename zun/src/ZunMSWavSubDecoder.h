#pragma once
// Base of the WAV sample readers: walks the file's data chunks and keeps the PCM position.
// A reader whose format it cannot serve reports all-zero track parameters.

#include <cstdint>

#include "zun/src/TrackParams.h"
#include "zun/src/WaveChunk.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class StreamCursorInterface;

class ZunMSWavSubDecoder : public ZunAllocated {
public:
    ZunMSWavSubDecoder(StreamCursorInterface* stream, const WaveChunk* chunk);
    virtual ~ZunMSWavSubDecoder() = default;
    ZunMSWavSubDecoder(const ZunMSWavSubDecoder&) = delete;
    ZunMSWavSubDecoder& operator=(const ZunMSWavSubDecoder&) = delete;

    // Bytes of 16-bit (or, for PCM, the file's) interleaved samples written.
    virtual int Decode(void* out, int bytes) = 0;
    virtual int Seek(unsigned frame) = 0;
    virtual bool HasData() = 0;

    void SetLoop(bool loop) { m_loop = loop; }
    // All zero when the reader cannot decode.
    TrackParams GetTrackParams() const;
    uint32_t GetPosition() const { return m_position; }

protected:
    // Moves to the next data chunk (the first one after the last); without one the chunk
    // size becomes 0 and the next call starts from the first again.
    void GoToNextDataChunk();
    // Marks the reader unusable.
    void Refuse();

    StreamCursorInterface* m_stream;
    const WaveChunk* m_chunk;
    const DataNode* m_currentNode = nullptr;
    // Size of the data chunk being read; each reader keeps its own.
    uint32_t m_chunkSize = 0;
    int32_t m_channels = 0;
    int32_t m_sampleRate = 0;
    int32_t m_bitsPerSample = 0;
    uint32_t m_totalSamples = 0;
    uint32_t m_consumed = 0;
    uint32_t m_position = 0;
    bool m_loop = false;
    bool m_end = false;
};

}  // namespace zun
