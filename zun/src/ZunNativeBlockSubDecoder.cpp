/*
 * Lets several segments read ADPCM from one stream, each through a decoding buffer of its own.
 * ReadFrames serves frames from the segment's buffer and calls DecodeBlock when it is used up;
 * DecodeBlock reads at m_bytePosition and moves it on, while m_samplePosition advances only as
 * frames are handed out. Snapshots and emulation leave buffer contents out of step, so they set
 * m_reposition, and the next ReadFrames decodes the block again. A segment needs an index from
 * GetDecodingBuffer before it can read.
 */
#include "zun/src/ZunNativeBlockSubDecoder.h"

#include <climits>
#include <cstring>

#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

ZunNativeBlockSubDecoder::ZunNativeBlockSubDecoder(StreamCursorInterface* stream, const NativeContainer& container,
                                                   NativePlaylistsManager* playlists)
    : ZunNativeSubDecoder(stream, container, playlists) {}

ZunNativeBlockSubDecoder::~ZunNativeBlockSubDecoder() {
    for (int16_t* buffer : m_buffers) ZunFree(buffer);
    ZunFree(m_rawBlock);
}

bool ZunNativeBlockSubDecoder::AllocateBuffers() {
    int blockAlign = m_format.m_blockAlign;
    size_t frameBytes = static_cast<size_t>(FrameBytes());
    // BlockFrames is pure virtual here, so this may run from the codec's constructor but not from
    // this class's.
    size_t bufferBytes = static_cast<size_t>(BlockFrames(blockAlign)) * frameBytes;
    m_rawBlock = static_cast<unsigned char*>(ZunAlloc(static_cast<size_t>(blockAlign)));
    bool allocated = m_rawBlock != nullptr && bufferBytes > 0;
    for (int16_t*& buffer : m_buffers) {
        buffer = static_cast<int16_t*>(ZunAlloc(bufferBytes));
        allocated = allocated && buffer;
    }
    return allocated;
}

void ZunNativeBlockSubDecoder::Reset() {
    // Clears claims and counts only; the buffers stay allocated.
    for (int i = 0; i < kDecodingBuffers; ++i) m_framesHeld[i] = m_framesRead[i] = m_inUse[i] = 0;
    ZunNativeSubDecoder::Reset();
}

NativeSubDecoderState* ZunNativeBlockSubDecoder::CreateSnapshot() const {
    if (!m_playlists) return nullptr;
    auto* snapshot = new NativeSubDecoderBlockState(*m_playlists);
    if (snapshot && !snapshot->IsValid()) {
        delete snapshot;
        return nullptr;
    }
    return snapshot;
}

void ZunNativeBlockSubDecoder::GetState(NativeSubDecoderState* snapshot) const {
    ZunNativeSubDecoder::GetState(snapshot);
    // The cast is unchecked: a non-null snapshot must be of the block kind that CreateSnapshot
    // makes.
    auto* blocks = static_cast<NativeSubDecoderBlockState*>(snapshot);
    if (blocks) std::memcpy(blocks->m_inUse, m_inUse, sizeof m_inUse);
}

void ZunNativeBlockSubDecoder::SetState(const NativeSubDecoderState* snapshot) {
    if (!snapshot) return;
    ZunNativeSubDecoder::SetState(snapshot);
    // Restores which buffers are claimed, but not their frame counts; the marks set below make
    // ReadFrames work those out again.
    std::memcpy(m_inUse, static_cast<const NativeSubDecoderBlockState*>(snapshot)->m_inUse, sizeof m_inUse);
    // The buffers' contents are not part of a snapshot.
    MarkForReposition();
}

// Only sets a flag. The decoding waits until ReadFrames, and a SeekSegment in between clears the
// flag because it places the segment itself.
void ZunNativeBlockSubDecoder::MarkForReposition() {
    for (SegmentState* slot : {&m_dying, &m_old, &m_current}) {
        if (slot->IsSounding()) slot->m_reposition = true;
    }
}

void ZunNativeBlockSubDecoder::AfterEmulation() {
    // Emulation only counted frames: every segment still sounding (also one playing out)
    // decodes its block again before the next real read.
    MarkForReposition();
}

int32_t ZunNativeBlockSubDecoder::GetBytePositionFromSampleOffset(int32_t sample) {
    if (m_samplesPerBlock <= 0 || sample < 0) return 0;
    // Rounds down to the block's first byte: with 64 samples and 36 bytes per block, sample 200 is
    // in block 3, at byte 108.
    int64_t bytes = static_cast<int64_t>(sample / m_samplesPerBlock) * m_format.m_blockAlign;
    return bytes > INT_MAX ? INT_MAX : static_cast<int32_t>(bytes);
}

int ZunNativeBlockSubDecoder::GetDecodingBuffer() {
    for (int i = 0; i < kDecodingBuffers; ++i) {
        if (m_inUse[i]) continue;
        m_inUse[i] = 1;
        return i;
    }
    // With all buffers claimed the segment gets -1, and ReadFrames then gives it no frames.
    return -1;
}

void ZunNativeBlockSubDecoder::ReleaseDecodingBuffer(int buffer) {
    // Lets a segment that never got a buffer pass its -1.
    if (!HasBuffer(buffer)) return;
    m_framesHeld[buffer] = 0;
    m_framesRead[buffer] = 0;
    m_inUse[buffer] = 0;
}

int ZunNativeBlockSubDecoder::DecodeBlock(int buffer, SegmentState* state, int32_t blockStart, bool emulate) {
    const AudioSegment* segment = Segment(state->m_segment);
    if (!segment || !m_stream) return 0;
    int64_t left = static_cast<int64_t>(segment->m_byteSize) - state->m_bytePosition;
    // The segment's last block may be shorter than the others.
    int bytes = left < m_format.m_blockAlign ? static_cast<int>(left) : m_format.m_blockAlign;
    if (bytes < 1) return 0;
    int frames = 0;
    if (emulate) {
        // Counts from the size alone, without touching the stream or the buffer, yet the byte
        // position below still advances as in a real read.
        frames = BlockFrames(bytes);
    } else {
        int64_t at = StreamOffset(*state, state->m_bytePosition);
        if (at > INT_MAX) return 0;
        // Segments share the stream, so another one may have moved it since this segment's last
        // block; consecutive blocks need no seek.
        if (m_stream->Tell() != at && m_stream->Seek(static_cast<int>(at), ZUN_SEEK_BEGIN) != 0) return 0;
        bytes = m_stream->Read(m_rawBlock, bytes);
        if (bytes <= 0) return 0;
        frames = DecodeBlockBytes(m_rawBlock, bytes, m_buffers[buffer]);
    }
    state->m_bytePosition += bytes;
    // Cuts the last block's surplus: in a segment of 1000 samples with 64 per block, the block
    // starting at 960 gives 40 frames.
    int64_t untilEnd = static_cast<int64_t>(segment->m_sampleCount) - blockStart;
    if (untilEnd < frames) frames = static_cast<int>(untilEnd > 0 ? untilEnd : 0);
    return frames;
}

void ZunNativeBlockSubDecoder::SetDecodingBufferToSegmentPosition(SegmentState* state, bool emulate) {
    int buffer = state->m_decodingBuffer;
    if (!HasBuffer(buffer) || m_samplesPerBlock <= 0) return;
    int32_t position = state->m_samplePosition > 0 ? state->m_samplePosition : 0;
    int32_t block = position / m_samplesPerBlock;
    int32_t blockStart = block * m_samplesPerBlock;
    state->m_bytePosition = GetBytePositionFromSampleOffset(blockStart);
    m_framesHeld[buffer] = DecodeBlock(buffer, state, blockStart, emulate);
    // Position 200 with 64 samples per block lies 8 frames into the block starting at 192. If the
    // block holds fewer, it counts as used up and the next read fetches the following one.
    int32_t read = position - blockStart;
    m_framesRead[buffer] = read < m_framesHeld[buffer] ? read : m_framesHeld[buffer];
}

int ZunNativeBlockSubDecoder::SeekSegment(int32_t sample, SegmentState* state, bool emulate) {
    // A negative sample asks for the loop start.
    if (sample < 0) sample = state->m_loopStart;
    const AudioSegment* segment = Segment(state->m_segment);
    if (!segment || !m_stream || m_samplesPerBlock <= 0 || sample > segment->m_sampleCount) return -1;
    int32_t blockStart = (sample / m_samplesPerBlock) * m_samplesPerBlock;
    int32_t bytePosition = GetBytePositionFromSampleOffset(sample);
    int64_t at = StreamOffset(*state, bytePosition);
    // Checked when emulating too, so an emulated seek fails on the same bounds as a real one.
    if (at > INT_MAX || at > m_stream->Size()) return -1;
    if (!emulate) {
        int result = m_stream->Seek(static_cast<int>(at), ZUN_SEEK_BEGIN);
        if (result != 0) return result;
    }
    // The segment changes only once the checks and the stream's seek have succeeded; a failed seek
    // leaves it as it was.
    state->m_bytePosition = bytePosition;
    state->m_samplePosition = sample;
    state->m_reposition = false;
    int buffer = state->m_decodingBuffer;
    if (!HasBuffer(buffer)) return 0;
    m_framesHeld[buffer] = DecodeBlock(buffer, state, blockStart, emulate);
    int32_t read = sample - blockStart;
    m_framesRead[buffer] = read < m_framesHeld[buffer] ? read : m_framesHeld[buffer];
    return 0;
}

// Gives at most the rest of one block, so a caller wanting more must call again; 0 means no
// buffer, no more data or a failed read.
int ZunNativeBlockSubDecoder::ReadFrames(int16_t* out, int frames, SegmentState* state, bool emulate) {
    int buffer = state->m_decodingBuffer;
    if (!HasBuffer(buffer)) return 0;
    // Must precede the test below, since the counts may belong to a block the segment is no longer
    // in.
    if (state->m_reposition) {
        SetDecodingBufferToSegmentPosition(state, emulate);
        state->m_reposition = false;
    }
    if (m_framesRead[buffer] >= m_framesHeld[buffer]) {
        // A full block used up leaves the sample position at the next block's start, so it can
        // serve as blockStart. After the trimmed last block it equals the segment's length, and
        // DecodeBlock yields 0.
        m_framesHeld[buffer] = DecodeBlock(buffer, state, state->m_samplePosition, emulate);
        m_framesRead[buffer] = 0;
        if (m_framesHeld[buffer] <= 0) {
            m_framesHeld[buffer] = 0;
            return 0;
        }
    }
    int available = m_framesHeld[buffer] - m_framesRead[buffer];
    int count = frames < available ? frames : available;
    // Without out the frames are skipped: both positions still advance.
    if (out) {
        int channels = m_format.m_channels;
        std::memcpy(out, m_buffers[buffer] + static_cast<size_t>(m_framesRead[buffer]) * channels,
                    static_cast<size_t>(count) * channels * sizeof(int16_t));
    }
    m_framesRead[buffer] += count;
    state->m_samplePosition += count;
    return count;
}

}  // namespace zun
