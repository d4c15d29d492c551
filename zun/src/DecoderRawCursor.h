#pragma once
// Reader of raw PCM. With a memory stream DecodeRef hands out pointers into the stream's
// buffer instead of copying.

#include "zun/src/DecoderCursorInterface.h"

namespace zun {

class DecoderRaw;

class DecoderRawCursor : public DecoderCursorInterface {
public:
    DecoderRawCursor(DecoderRaw* decoder, StreamCursorInterface* stream);

    // Fills bytes bytes unless the stream runs dry; a looping cursor goes on from the start.
    int Decode(void* out, int bytes) override;
    int DecodeRef(void*& buffer, int bytes) override;
    bool HasData() override;
    // -1 beyond the sample count.
    int Seek(unsigned sample) override;
    bool AllowBufferReference() override;

private:
    // Back to the start when looping at the end of the stream; false when that fails.
    bool WrapAtEnd();

    bool m_end = false;
};

}  // namespace zun
