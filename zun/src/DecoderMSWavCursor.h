#pragma once
// Reader of a WAV file: parses the file for its decoder when that has not happened yet,
// then hands every operation to the sample reader the format tag selects (PCM, MS ADPCM
// or IMA ADPCM). Without a reader it reports 0 channels and produces nothing.

#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/WaveChunk.h"

namespace zun {

class DecoderMSWav;
class ZunMSWavSubDecoder;

class DecoderMSWavCursor : public DecoderCursorInterface {
public:
    DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursorInterface* stream);
    ~DecoderMSWavCursor() override;

    int Decode(void* out, int bytes) override;
    bool HasData() override;
    int Seek(unsigned sample) override;
    void SetLoop(bool loop) override;

    // Walks the chunks into the decoder's WaveChunk: true when a data chunk was found.
    bool ParseFile();

    ZunMSWavSubDecoder* GetSubDecoder() const { return m_reader; }

private:
    ZunMSWavSubDecoder* MakeReader();

    WaveChunk* m_chunk;
    ZunMSWavSubDecoder* m_reader = nullptr;
};

}  // namespace zun
