#pragma once
// Reader of an Ogg Vorbis stream: 16-bit interleaved PCM. It can only seek back to the
// start.

#include "zun/src/DecoderCursorInterface.h"

struct stb_vorbis;

namespace zun {

class DecoderStbVorbis;

class DecoderStbVorbisCursor : public DecoderCursorInterface {
public:
    // Opens the stream; all track parameters stay 0 when it is not Ogg Vorbis.
    DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream);
    ~DecoderStbVorbisCursor() override;

    int Decode(void* out, int bytes) override;
    bool HasData() override;
    // Only 0.
    int Seek(unsigned sample) override;

    int GetPosition() const { return m_position; }

private:
    stb_vorbis* m_handle = nullptr;
    int m_position = 0;
    bool m_end = false;
};

}  // namespace zun
