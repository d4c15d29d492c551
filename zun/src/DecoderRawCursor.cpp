/*
 * Passes PCM bytes on from the stream unconverted, by copy or by reference. Both ways call
 * WrapAtEnd after reading, so a looping stream stands at byte 0 again before the next read. An
 * empty DecodeRef sets m_end, which HasData checks first.
 */
#include "zun/src/DecoderRawCursor.h"

#include "zun/src/DecoderRaw.h"
#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

DecoderRawCursor::DecoderRawCursor(DecoderRaw* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
    m_track = decoder->GetTrackParams();
}

bool DecoderRawCursor::WrapAtEnd() {
    if (!m_loop || !m_stream->EndOfStream()) return true;
    return m_stream->Seek(0, ZUN_SEEK_BEGIN) == 0;
}

int DecoderRawCursor::Decode(void* out, int bytes) {
    if (!m_stream || !out) return 0;
    auto* bytesOut = static_cast<unsigned char*>(out);
    int filled = 0;
    while (filled < bytes) {
        int got = m_stream->Read(bytesOut + filled, bytes - filled);
        // An empty read ends the loop, so looping over an empty stream cannot spin. Otherwise a
        // looping 1000-byte stream can fill 2500 bytes with reads of 1000, 1000 and 500.
        if (got < 1) break;
        filled += got;
        if (!WrapAtEnd()) break;
    }
    return filled;
}

int DecoderRawCursor::DecodeRef(void*& buffer, int bytes) {
    int result = 0;
    if (m_stream && m_stream->AllowBufferReference()) {
        unsigned char* data = static_cast<unsigned char*>(buffer);
        // There is a single read here, since one pointer cannot span the end and the start of the
        // data; the result may be short.
        result = m_stream->ReadRef(data, bytes);
        buffer = data;
        WrapAtEnd();
    } else {
        result = Decode(buffer, bytes);
    }
    if (result == 0) m_end = true;
    return result;
}

bool DecoderRawCursor::HasData() {
    if (m_end || !m_stream) return false;
    if (m_loop && m_stream->EndOfStream()) Seek(0);
    return !m_stream->EndOfStream();
}

int DecoderRawCursor::Seek(unsigned sample) {
    if (sample > static_cast<unsigned>(m_track.m_sampleCount < 0 ? 0 : m_track.m_sampleCount)) return -1;
    if (!m_stream) return -1;
    // Computed in 64 bits and checked because the stream seek takes an int. Sample 1000 of 16-bit
    // stereo is byte 1000 * 2 * 2 = 4000.
    long long offset = static_cast<long long>(sample) * m_track.m_channels * (m_track.m_bitsPerSample / 8);
    if (offset > 0x7fffffffLL) return -1;
    m_stream->Seek(static_cast<int>(offset), ZUN_SEEK_BEGIN);
    return 0;
}

bool DecoderRawCursor::AllowBufferReference() { return m_stream ? m_stream->AllowBufferReference() : false; }

}  // namespace zun
