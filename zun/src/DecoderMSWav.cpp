/*
 * Creates and deletes WAV cursors; each one works on the chunk table inside the decoder, so the
 * decoder has to outlive them.
 */
#include "zun/src/DecoderMSWav.h"

#include "zun/src/DecoderMSWavCursor.h"

namespace zun {

DecoderMSWav::~DecoderMSWav() { m_chunk.Clear(); }

DecoderCursorInterface* DecoderMSWav::CreateNewCursor(StreamCursorInterface* stream) {
    return new DecoderMSWavCursor(this, stream);
}

void DecoderMSWav::DestroyCursor(DecoderCursorInterface* cursor) { delete cursor; }

DecoderInterface* DecoderMSWavFactory(void*) { return new DecoderMSWav(); }

}  // namespace zun
