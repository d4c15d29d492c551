/*
 * Drives one decoder through a full session on the caller's bytes, which it reads in place without
 * copying. Both passes share one stream cursor, so it is made first and destroyed last, while each
 * pass makes and destroys its own decoder cursor. Fixed call counts keep a run finite even when
 * looping is on.
 */
#pragma once
// What every decoder fuzz target does with its input: two cursors over one memory stream
// (the second uses what the first parsed), each decoding, seeking and looping.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zun/src/DecoderCursorInterface.h"
#include "zun/src/DecoderInterface.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/StreamMemoryBuffer.h"

namespace zunfuzz {

inline void ExerciseDecoder(zun::DecoderInterface& decoder, const uint8_t* data, size_t size) {
    zun::StreamMemoryBufferParams params;
    params.m_buffer = const_cast<uint8_t*>(data);
    params.m_size = static_cast<int>(size);
    zun::StreamMemoryBuffer stream(&params);
    zun::StreamCursorInterface* streamCursor = stream.CreateNewCursor();
    if (!streamCursor) return;
    for (int pass = 0; pass < 2; ++pass) {
        zun::DecoderCursorInterface* cursor = decoder.CreateNewCursor(streamCursor);
        if (!cursor) continue;
        int total = cursor->GetTrackParams().m_sampleCount;
        std::vector<uint8_t> buffer(4096);
        for (int call = 0; call < 16 && cursor->HasData(); ++call) {
            // Sizes run from 4000 to 4015 bytes, so many are not a multiple of four, and all fit
            // the buffer.
            if (cursor->Decode(buffer.data(), 4000 + call) <= 0) break;
        }
        // For a total of 9 these are 0, 3, 9, 10 and the largest unsigned value.
        const unsigned seeks[] = {0u, static_cast<unsigned>(total) / 3, static_cast<unsigned>(total),
                                  static_cast<unsigned>(total) + 1u, 0xFFFFFFFFu};
        for (unsigned target : seeks) {
            cursor->Seek(target);
            cursor->Decode(buffer.data(), 1000);
        }
        cursor->SetLoop(true);
        cursor->Reset();
        for (int call = 0; call < 8; ++call) {
            cursor->HasData();
            cursor->Decode(buffer.data(), 4096);
        }
        decoder.DestroyCursor(cursor);
    }
    stream.DestroyCursor(streamCursor);
}

}  // namespace zunfuzz
