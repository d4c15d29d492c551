/*
 * Creates and deletes the Vorbis cursors, each of which opens its own stb_vorbis handle on the
 * stream passed to it.
 */
#include "zun/src/DecoderStbVorbis.h"

#include "zun/src/DecoderStbVorbisCursor.h"

namespace zun {

DecoderCursorInterface* DecoderStbVorbis::CreateNewCursor(StreamCursorInterface* stream) {
    return new DecoderStbVorbisCursor(this, stream);
}

void DecoderStbVorbis::DestroyCursor(DecoderCursorInterface* cursor) { delete cursor; }

DecoderInterface* DecoderStbVorbisFactory(void*) { return new DecoderStbVorbis(); }

}  // namespace zun
