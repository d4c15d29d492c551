/*
 * The factory casts its parameter unchecked, so it must be null or point to TrackParams; each
 * cursor copies its parameters from the decoder when built.
 */
#include "zun/src/DecoderRaw.h"

#include "zun/src/DecoderRawCursor.h"

namespace zun {

DecoderRaw::DecoderRaw(const TrackParams* params) {
    if (params) m_params = *params;
}

DecoderCursorInterface* DecoderRaw::CreateNewCursor(StreamCursorInterface* stream) {
    return new DecoderRawCursor(this, stream);
}

void DecoderRaw::DestroyCursor(DecoderCursorInterface* cursor) { delete cursor; }

DecoderInterface* DecoderRawFactory(void* params) { return new DecoderRaw(static_cast<const TrackParams*>(params)); }

}  // namespace zun
