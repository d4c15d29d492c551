#include "zun/src/DecoderStbVorbisCursor.h"

#include "zun/src/DecoderStbVorbis.h"
#include "zun/src/StbVorbisFile.h"

namespace zun {

DecoderStbVorbisCursor::DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
    if (!m_stream) return;
    int error = 0;
    m_handle = stb_vorbis_open_file(m_stream, 0, &error, nullptr);
    if (!m_handle) return;
    stb_vorbis_info info = stb_vorbis_get_info(m_handle);
    m_track.m_channels = info.channels;
    m_track.m_sampleRate = static_cast<int32_t>(info.sample_rate);
    m_track.m_bitsPerSample = 16;
    m_track.m_sampleCount = static_cast<int32_t>(stb_vorbis_stream_length_in_samples(m_handle));
}

DecoderStbVorbisCursor::~DecoderStbVorbisCursor() {
    if (m_handle) stb_vorbis_close(m_handle);
}

int DecoderStbVorbisCursor::Decode(void* out, int bytes) {
    if (!m_handle || !out || m_track.m_channels <= 0 || bytes <= 0) return 0;
    int frames = stb_vorbis_get_samples_short_interleaved(m_handle, m_track.m_channels, static_cast<short*>(out),
                                                          bytes / 2);
    m_position += frames;
    if (frames == 0 || m_position == m_track.m_sampleCount) {
        if (m_loop) {
            Seek(0);
        } else if (frames == 0) {
            m_end = true;
            return 0;
        }
    }
    return frames * m_track.m_channels * 2;
}

bool DecoderStbVorbisCursor::HasData() {
    if (!m_stream || m_end) return false;
    if (m_position < m_track.m_sampleCount) return true;
    if (!m_loop) return false;
    Seek(0);
    return m_position < m_track.m_sampleCount;
}

int DecoderStbVorbisCursor::Seek(unsigned sample) {
    if (sample != 0 || !m_handle) return -1;
    stb_vorbis_seek_start(m_handle);
    m_position = 0;
    return 0;
}

}  // namespace zun
