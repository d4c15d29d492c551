/*
 * Checks the header packets, opens the stream with stb_vorbis and delivers 16-bit interleaved
 * samples. The checks come before the open because the library relies on the lengths they test. If
 * a step fails, the handle stays null and the channels 0, and Decode returns 0. The cursor counts
 * its own position in frames, which Decode advances, Seek resets and HasData compares with the
 * track length.
 */
#include "zun/src/DecoderStbVorbisCursor.h"

#include <cstring>

#include "zun/src/DecoderStbVorbis.h"
#include "zun/src/FileIOHooks.h"
#include "zun/src/OggPacketReader.h"
#include "zun/src/StbVorbisFile.h"
#include "zun/src/TrackLimits.h"
#include "zun/src/VorbisSetupCheck.h"

namespace zun {

namespace {

constexpr unsigned char kCommentPacket = 3;

// Whether the lengths in the comment header (the second packet) stay inside it. The
// library trusts them: a corrupt vendor length or comment count makes it allocate and
// loop by what the file claims, and frees entries it never set when it gives up.
bool CommentHeaderFits(StreamCursorInterface* stream) {
    int start = stream->Tell();
    OggPacketReader reader(stream);
    bool fits = false;
    unsigned char head[7];
    if (reader.BeginPacket() && reader.BeginPacket() && reader.Take(head, sizeof head)) {
        uint32_t vendor = 0;
        uint32_t count = 0;
        // Anything but a comment packet is the library's to refuse.
        fits = head[0] != kCommentPacket || std::memcmp(head + 1, "vorbis", 6) != 0 ||
               (reader.TakeU32(vendor) && reader.Take(nullptr, vendor) && reader.TakeU32(count));
        if (fits && head[0] == kCommentPacket) {
            // The count comes from the file and may be huge, but each entry needs at least its 4
            // length bytes, so the loop stops at the first one that does not fit the packet.
            for (uint32_t i = 0; fits && i < count; ++i) {
                uint32_t length = 0;
                fits = reader.TakeU32(length) && reader.Take(nullptr, length);
            }
        }
    }
    // Done on success and failure alike, since the setup check and the open go on to read the same
    // stream.
    stream->Seek(start < 0 ? 0 : start, ZUN_SEEK_BEGIN);
    return fits;
}

}  // namespace

DecoderStbVorbisCursor::DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
    if (!m_stream || !CommentHeaderFits(m_stream) || !VorbisSetupFits(m_stream)) return;
    int error = 0;
    m_handle = StbVorbisOpen(m_stream, &error);
    if (!m_handle) return;
    stb_vorbis_info info = stb_vorbis_get_info(m_handle);
    if (!IsPlayableTrack("DecoderStbVorbis", info.channels, info.sample_rate)) {
        // Closing and clearing the handle here keeps the destructor from closing it twice and
        // makes Decode return 0.
        stb_vorbis_close(m_handle);
        m_handle = nullptr;
        return;
    }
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
    // The library takes the room in shorts but returns frames per channel: 4096 bytes are 2048
    // shorts, at most 1024 stereo frames, which the last line turns back into 4096 bytes.
    int frames = stb_vorbis_get_samples_short_interleaved(m_handle, m_track.m_channels, static_cast<short*>(out),
                                                          bytes / 2);
    m_position += frames;
    if (frames == 0 || m_position == m_track.m_sampleCount) {
        if (m_loop) {
            // Rewinding now lets the next call go on from the start; this call still returns only
            // the frames it got, so the last block may be short.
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
    // Compared again after the rewind, so a looping track of length 0 reports no data.
    return m_position < m_track.m_sampleCount;
}

int DecoderStbVorbisCursor::Seek(unsigned sample) {
    // Only a return to the start is supported; other samples give -1 and leave the position alone.
    if (sample != 0 || !m_handle) return -1;
    stb_vorbis_seek_start(m_handle);
    m_position = 0;
    return 0;
}

}  // namespace zun
