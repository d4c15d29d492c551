/*
 * Creates Musepack cursors and carries the optional sample rate override they read on
 * construction.
 */
#include "zun/src/DecoderMPC8.h"

#include "zun/src/DecoderMPC8Cursor.h"

namespace zun {

DecoderMPC8::DecoderMPC8(const DecoderMPC8Params* params) {
    if (params) m_sampleRateOverride = params->m_sampleRate;
}

DecoderCursorInterface* DecoderMPC8::CreateNewCursor(StreamCursorInterface* stream) {
    return new DecoderMPC8Cursor(this, stream);
}

// The stream cursor is left alone; DataObj::_CloseCursor gives it back separately.
void DecoderMPC8::DestroyCursor(DecoderCursorInterface* cursor) { delete cursor; }

DecoderInterface* DecoderMPC8Factory(void* params) {
    return new DecoderMPC8(static_cast<const DecoderMPC8Params*>(params));
}

}  // namespace zun
