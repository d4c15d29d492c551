/*
 * Decodes Musepack to interleaved 16-bit PCM through libmpcdec, which reads the stream cursor by
 * way of the callbacks in m_reader. The library fills m_frameBuffer with one frame of floats, and
 * Deliver converts as much as the caller has room for, leaving the rest for the next Decode.
 * m_position counts delivered frames and is compared with the track's sample count to detect the
 * end or loop. A seek must reset the position and the buffered frame together, or stale samples
 * would follow.
 */
#include "zun/src/DecoderMPC8Cursor.h"

#include "zun/src/DecoderMPC8.h"
#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/TrackLimits.h"

namespace zun {

namespace {

// The frame buffer holds one frame of at most two channels.
static_assert(kMaxTrackChannels <= 2, "a Musepack frame of more channels would not fit the frame buffer");
// Frames in a row that may come out empty (the synthesis delay after a seek) before the
// stream counts as making no progress.
constexpr int kMaxEmptyFrames = 8;

StreamCursorInterface* CursorOf(mpc_reader* reader) {
    return reader ? static_cast<StreamCursorInterface*>(reader->data) : nullptr;
}

mpc_int32_t mpc_read(mpc_reader* reader, void* dst, mpc_int32_t size) {
    StreamCursorInterface* cursor = CursorOf(reader);
    return cursor ? cursor->Read(static_cast<unsigned char*>(dst), size) : 0;
}

mpc_bool_t mpc_seek(mpc_reader* reader, mpc_int32_t offset) {
    StreamCursorInterface* cursor = CursorOf(reader);
    // Turns the stream's 0 for success into the library's true.
    return cursor && cursor->Seek(offset, ZUN_SEEK_BEGIN) == 0;
}

mpc_int32_t mpc_tell(mpc_reader* reader) {
    StreamCursorInterface* cursor = CursorOf(reader);
    return cursor ? cursor->Tell() : 0;
}

mpc_int32_t mpc_getsize(mpc_reader* reader) {
    StreamCursorInterface* cursor = CursorOf(reader);
    return cursor ? cursor->Size() : 0;
}

mpc_bool_t mpc_canseek(mpc_reader*) { return MPC_TRUE; }

}  // namespace

DecoderMPC8Cursor::DecoderMPC8Cursor(DecoderMPC8* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream) {
    // The callbacks must be in place before mpc_demux_init, which already reads the stream header
    // through them.
    m_reader.read = &mpc_read;
    m_reader.seek = &mpc_seek;
    m_reader.tell = &mpc_tell;
    m_reader.get_size = &mpc_getsize;
    m_reader.canseek = &mpc_canseek;
    m_reader.data = stream;
    m_frameBuffer = static_cast<float*>(ZunAlloc(sizeof(float) * kFrameBufferFloats));
    if (!m_frameBuffer || !m_stream) return;
    m_demux = mpc_demux_init(&m_reader);
    if (!m_demux) return;
    mpc_streaminfo info;
    mpc_demux_get_info(m_demux, &info);
    int32_t rateOverride = decoder->GetSampleRateOverride();
    int64_t rate = rateOverride > 0 ? rateOverride : static_cast<int64_t>(info.sample_freq);
    // On refusal m_track keeps its initial values although m_demux stays open until the
    // destructor.
    if (!IsPlayableTrack("DecoderMPC8", info.channels, rate)) return;
    m_track.m_channels = static_cast<int32_t>(info.channels);
    m_track.m_sampleRate = static_cast<int32_t>(rate);
    m_track.m_bitsPerSample = 16;
    m_track.m_sampleCount = static_cast<int32_t>(static_cast<uint32_t>(info.samples & 0xFFFFFFFFu));
}

DecoderMPC8Cursor::~DecoderMPC8Cursor() {
    if (m_demux) mpc_demux_exit(m_demux);
    ZunFree(m_frameBuffer);
}

void DecoderMPC8Cursor::ConvertFloatToShort(int16_t* dst, const float* src, int count) {
    for (int i = 0; i < count; ++i) {
        // Full scale 1.0 becomes 32768, one too many for 16 bits, and is clamped to 32767; 0.5
        // becomes 16384. The negated comparison also catches NaN, which ends up as -32768.
        float scaled = src[i] * 32768.0f;
        // Compared before the conversion, which would be undefined out of range.
        if (!(scaled < 32768.0f)) {
            dst[i] = scaled >= 0.0f ? 32767 : -32768;
        } else if (!(scaled > -32769.0f)) {
            dst[i] = -32768;
        } else {
            dst[i] = static_cast<int16_t>(static_cast<int>(scaled));
        }
    }
}

// True tells Decode to stop. At the end of a looping track it rewinds the demuxer and returns
// false, so decoding carries on from the start within the same call; a failed rewind counts as the
// end.
bool DecoderMPC8Cursor::CheckForEndOfSample() {
    if (m_position != m_track.m_sampleCount) return false;
    if (!m_loop) return true;
    m_status = mpc_demux_seek_sample(m_demux, 0);
    if (m_status != MPC_STATUS_OK) return true;
    m_position = 0;
    m_frameFill = 0;
    m_frameReadIndex = 0;
    return false;
}

int DecoderMPC8Cursor::Deliver(int16_t* out, int frames) {
    // Counts are in frames, not single samples: with 1152 buffered, 1000 already read and 512
    // wanted, 152 are delivered.
    int count = m_frameFill - m_frameReadIndex;
    if (count > frames) count = frames;
    if (count <= 0) return 0;
    int channels = m_track.m_channels;
    ConvertFloatToShort(out, m_frameBuffer + static_cast<size_t>(m_frameReadIndex) * channels, count * channels);
    m_frameReadIndex += count;
    m_position += count;
    return count;
}

int DecoderMPC8Cursor::Decode(void* out, int bytes) {
    int channels = m_track.m_channels;
    if (!m_demux || !out || channels <= 0 || bytes <= 0) return 0;
    auto* samples = static_cast<int16_t*>(out);
    // Two bytes per channel: 4096 bytes of stereo hold 1024 frames. Bytes beyond the last whole
    // frame are not written.
    int frames = bytes / (channels * 2);
    // What the previous call left in the buffer goes out first, since decoding the next frame
    // overwrites it.
    int written = Deliver(samples, frames);
    if (CheckForEndOfSample()) return written * channels * 2;

    int emptyFrames = 0;
    while (written < frames) {
        mpc_frame_info frame;
        frame.buffer = m_frameBuffer;
        m_status = mpc_demux_decode(m_demux, &frame);
        m_frameReadIndex = 0;
        m_frameFill = static_cast<int>(frame.samples);
        if (frame.bits == -1) {
            m_frameFill = 0;
            // The library reports the end of the stream with -1 bits. Moving the position to the
            // end makes CheckForEndOfSample stop or loop even if the stream ran shorter than its
            // stated length.
            m_position = m_track.m_sampleCount;
        }
        // A decoder error, or a stream that gives nothing, ends the call.
        if (m_status != MPC_STATUS_OK) break;
        // Deliver uses this count to index m_frameBuffer, so it is limited to one frame's length.
        if (m_frameFill > MPC_FRAME_LENGTH) m_frameFill = MPC_FRAME_LENGTH;
        int delivered = Deliver(samples + static_cast<size_t>(written) * channels, frames - written);
        written += delivered;
        emptyFrames = delivered > 0 ? 0 : emptyFrames + 1;
        if (CheckForEndOfSample()) break;
        // The ninth empty frame in a row ends the call; a delivered sample starts the count
        // afresh.
        if (emptyFrames > kMaxEmptyFrames) break;
    }
    return written * channels * 2;
}

bool DecoderMPC8Cursor::HasData() {
    if (!m_stream || m_status != MPC_STATUS_OK) return false;
    if (m_position < m_track.m_sampleCount) return true;
    if (!m_loop) return false;
    // Asking a looping cursor at its end rewinds it. If that fails the position stays put and the
    // answer is false.
    Seek(0);
    return m_position < m_track.m_sampleCount;
}

int DecoderMPC8Cursor::Seek(unsigned sample) {
    if (!m_demux) return -1;
    uint32_t count = m_track.m_sampleCount > 0 ? static_cast<uint32_t>(m_track.m_sampleCount) : 0;
    // With 1000 samples, a request for 2500 lands on 500 when looping and on 1000, the end,
    // otherwise.
    if (sample > count) sample = (m_loop && count) ? sample % count : count;
    mpc_status status = mpc_demux_seek_sample(m_demux, sample);
    if (status != MPC_STATUS_OK) {
        // The error is kept so that HasData reports no data, while position and buffered frame
        // stay as they were.
        m_status = status;
        return -1;
    }
    m_status = status;
    m_position = static_cast<int>(sample);
    m_frameFill = 0;
    m_frameReadIndex = 0;
    return 0;
}

}  // namespace zun
