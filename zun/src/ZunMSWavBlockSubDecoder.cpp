/*
 * Serves 16-bit frames out of a one-block cache. Decode copies from m_decodedBlock and calls the
 * codec's DecodeBlock whenever m_framesDelivered has caught up with m_framesHeld. The codec in
 * turn fetches its bytes with ReadBlock, which advances m_consumed, and trims its frame count with
 * ClampToTotal, which depends on m_position. A codec's Seek checks the frame and passes it to
 * SeekWithinTotal, which refills the same cache. The codec must set channels and block size before
 * it calls AllocateBuffers.
 */
#include "zun/src/ZunMSWavBlockSubDecoder.h"

#include <cstring>

#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

ZunMSWavBlockSubDecoder::ZunMSWavBlockSubDecoder(StreamCursorInterface* stream, const WaveChunk* chunk)
    : ZunMSWavSubDecoder(stream, chunk) {}

ZunMSWavBlockSubDecoder::~ZunMSWavBlockSubDecoder() {
    ZunFree(m_rawBlock);
    ZunFree(m_decodedBlock);
}

bool ZunMSWavBlockSubDecoder::AllocateBuffers(uint32_t rawBytes, uint32_t maxFrames) {
    m_rawBytes = rawBytes;
    m_rawBlock = static_cast<unsigned char*>(ZunAlloc(rawBytes));
    // Holds a whole block before trimming, as the codec writes all its frames first: 1017 stereo
    // frames take 1017 * 2 * 2 = 4068 bytes.
    size_t decodedBytes = static_cast<size_t>(maxFrames) * static_cast<size_t>(m_channels) * sizeof(int16_t);
    m_decodedBlock = static_cast<int16_t*>(ZunAlloc(decodedBytes));
    if (!m_rawBlock || !m_decodedBlock) return false;
    std::memset(m_rawBlock, 0, rawBytes);
    return true;
}

int ZunMSWavBlockSubDecoder::ReadBlock() {
    if (!m_stream || m_consumed >= m_chunkSize) return 0;
    uint32_t wanted = m_chunkSize - m_consumed;
    if (wanted > m_blockAlign) wanted = m_blockAlign;
    int got = m_stream->Read(m_rawBlock, static_cast<int>(wanted));
    if (got <= 0) return 0;
    m_consumed += static_cast<uint32_t>(got);
    // A short last block would otherwise keep bytes of the block before it.
    std::memset(m_rawBlock + got, 0, m_rawBytes - static_cast<uint32_t>(got));
    return got;
}

int ZunMSWavBlockSubDecoder::ClampToTotal(int frames) const {
    if (m_position >= m_totalSamples) return 0;
    uint32_t left = m_totalSamples - m_position;
    return static_cast<uint32_t>(frames) < left ? frames : static_cast<int>(left);
}

bool ZunMSWavBlockSubDecoder::HasFramesLeft() const {
    // With the chunk's bytes used up, decoded frames may still wait in the cache.
    return m_position < m_totalSamples && (m_consumed < m_chunkSize || m_framesDelivered < m_framesHeld);
}

int ZunMSWavBlockSubDecoder::Decode(void* out, int bytes) {
    if (!m_stream || !out || m_channels <= 0 || bytes <= 0) return 0;
    auto* frames = static_cast<int16_t*>(out);
    int wanted = bytes / (m_channels * 2);
    int written = 0;
    while (wanted > 0) {
        if (m_framesDelivered >= m_framesHeld) {
            m_framesHeld = DecodeBlock(m_decodedBlock);
            m_framesDelivered = 0;
            if (m_framesHeld < 1) {
                m_framesHeld = 0;
                m_end = true;
                break;
            }
        }
        int count = m_framesHeld - m_framesDelivered;
        if (count > wanted) count = wanted;
        std::memcpy(frames + static_cast<size_t>(written) * m_channels,
                    m_decodedBlock + static_cast<size_t>(m_framesDelivered) * m_channels,
                    static_cast<size_t>(count) * m_channels * sizeof(int16_t));
        m_framesDelivered += count;
        // Must advance before the next DecodeBlock, whose ClampToTotal measures from here.
        m_position += static_cast<uint32_t>(count);
        written += count;
        wanted -= count;

        bool endOfData = m_position >= m_totalSamples ||
                         (m_consumed >= m_chunkSize && m_framesDelivered >= m_framesHeld);
        if (!endOfData) continue;
        // Seek(0) refills the cache, so the loop goes on filling the same request.
        if (!m_loop || Seek(0) != 0) break;
    }
    return written * m_channels * 2;
}

void ZunMSWavBlockSubDecoder::SeekWithinTotal(uint32_t frame) {
    uint32_t block = frame / m_samplesPerBlock;
    uint64_t consumed = static_cast<uint64_t>(block) * m_blockAlign;
    m_consumed = consumed > m_chunkSize ? m_chunkSize : static_cast<uint32_t>(consumed);
    if (m_stream) m_stream->Seek(static_cast<int>(m_firstDataOffset + static_cast<int64_t>(m_consumed)), ZUN_SEEK_BEGIN);
    // The block's start, not frame, so that DecodeBlock trims correctly. With 505 samples per
    // block, frame 1200 lies in block 2, which starts at 1010, and 190 frames are skipped.
    m_position = block * m_samplesPerBlock;
    m_framesHeld = DecodeBlock(m_decodedBlock);
    if (m_framesHeld < 0) m_framesHeld = 0;
    uint32_t skip = frame - m_position;
    m_framesDelivered = skip < static_cast<uint32_t>(m_framesHeld) ? static_cast<int>(skip) : m_framesHeld;
    m_position = frame;
}

bool ZunMSWavBlockSubDecoder::HasData() {
    if (!m_stream || m_end) return false;
    // Asking can thus move the stream and replace the cached block.
    if (m_loop && !HasFramesLeft()) Seek(0);
    return HasFramesLeft();
}

}  // namespace zun
