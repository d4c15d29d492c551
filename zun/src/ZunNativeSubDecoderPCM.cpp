/*
 * Reads frames for the sequencer straight from the stream, whose position all sounding segments
 * share. Each segment therefore carries its own byte and sample position, and these move together
 * only once a read or seek has succeeded.
 */
#include "zun/src/ZunNativeSubDecoderPCM.h"

#include <climits>

#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

ZunNativeSubDecoderPCM::ZunNativeSubDecoderPCM(StreamCursorInterface* stream, const NativeContainer& container,
                                               NativePlaylistsManager* playlists)
    : ZunNativeSubDecoder(stream, container, playlists) {
    // Every frame is copied out as it is: it must be 16-bit samples of every channel.
    if (m_format.m_channels <= 0 || m_format.m_blockAlign != FrameBytes()) ClearFormat();
}

int32_t ZunNativeSubDecoderPCM::GetBytePositionFromSampleOffset(int32_t sample) {
    int64_t bytes = static_cast<int64_t>(sample) * m_format.m_blockAlign;
    // Held at INT_MAX instead of wrapping to a negative position.
    return bytes > INT_MAX ? INT_MAX : static_cast<int32_t>(bytes);
}

int ZunNativeSubDecoderPCM::ReadFrames(int16_t* out, int frames, SegmentState* state, bool emulate) {
    int frameBytes = m_format.m_blockAlign;
    if (!m_stream || frameBytes <= 0 || !Segment(state->m_segment)) return 0;
    int64_t at = StreamOffset(*state, state->m_bytePosition);
    // The stream's Seek takes an int, so an offset beyond that range cannot be reached.
    if (at > INT_MAX) return 0;
    if (emulate) {
        // What a read would get: the stream ends where the data does.
        int64_t available = (m_stream->Size() - at) / frameBytes;
        // With 1000 bytes left and 4-byte frames, a request for 400 frames is cut to 250.
        if (available < frames) frames = static_cast<int>(available > 0 ? available : 0);
    } else {
        // Another segment may have moved the stream since the last read; the seek is skipped when
        // it is already in place.
        if (m_stream->Tell() != at && m_stream->Seek(static_cast<int>(at), ZUN_SEEK_BEGIN) != 0) return 0;
        int got = m_stream->Read(reinterpret_cast<unsigned char*>(out), frames * frameBytes);
        // A trailing part of a frame is not counted, so the next read seeks back to its start.
        frames = got > 0 ? got / frameBytes : 0;
    }
    if (frames <= 0) return 0;
    int64_t bytePosition = static_cast<int64_t>(state->m_bytePosition) + static_cast<int64_t>(frames) * frameBytes;
    if (bytePosition > INT_MAX) return 0;
    state->m_bytePosition = static_cast<int32_t>(bytePosition);
    state->m_samplePosition += frames;
    return frames;
}

int ZunNativeSubDecoderPCM::SeekSegment(int32_t sample, SegmentState* state, bool emulate) {
    if (sample < 0) sample = state->m_loopStart;
    const AudioSegment* segment = Segment(state->m_segment);
    // A position equal to the sample count is accepted: it is the end of the segment.
    if (!segment || !m_stream || sample > segment->m_sampleCount) return -1;
    int64_t bytes = static_cast<int64_t>(sample) * m_format.m_blockAlign;
    int64_t at = StreamOffset(*state, bytes);
    if (bytes > INT_MAX || at > m_stream->Size()) return -1;
    if (!emulate) {
        int result = m_stream->Seek(static_cast<int>(at), ZUN_SEEK_BEGIN);
        if (result != 0) return result;
    }
    // Reached only after the checks and the seek, so a failure leaves the segment where it was.
    state->m_bytePosition = static_cast<int32_t>(bytes);
    state->m_samplePosition = sample;
    return 0;
}

}  // namespace zun
