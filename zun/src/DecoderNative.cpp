/*
 * Creates and deletes the cursors; each gets a pointer to the decoder's own container, so the
 * decoder has to outlive them.
 */
#include "zun/src/DecoderNative.h"

#include "zun/src/DecoderNativeCursor.h"

namespace zun {

DecoderCursorInterface* DecoderNative::CreateNewCursor(StreamCursorInterface* stream) {
    return new DecoderNativeCursor(this, &m_container, stream);
}

void DecoderNative::DestroyCursor(DecoderCursorInterface* cursor) { delete cursor; }

DecoderInterface* DecoderNativeFactory(void*) { return new DecoderNative(); }

}  // namespace zun
