#pragma once
// Decoder type 1: RIFF/WAVE files. The chunk structure is parsed once, on behalf of the
// first cursor, and kept for every later one.

#include "zun/src/DecoderInterface.h"
#include "zun/src/WaveChunk.h"

namespace zun {

class DecoderMSWav : public DecoderInterface {
public:
    DecoderMSWav() = default;
    ~DecoderMSWav() override;

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int GetType() override { return TYPE_WAV; }
    void* GetParam() override { return nullptr; }

    WaveChunk& GetWaveChunk() { return m_chunk; }
    bool NeedsParsing() const { return m_needsParsing; }
    void SetParsed() { m_needsParsing = false; }

private:
    WaveChunk m_chunk;
    bool m_needsParsing = true;
};

// The registered factory; the parameter is not used.
DecoderInterface* DecoderMSWavFactory(void* params);

}  // namespace zun
