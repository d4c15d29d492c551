/*
 * Copies PCM bytes straight from the stream into the caller's buffer, moving from one data chunk
 * to the next. m_position counts frames over all chunks, while m_consumed counts bytes within the
 * current one. Decode and Seek both advance with GoToNextDataChunk, and LoopBack lets a looping
 * Decode restart through Seek(0).
 */
#include "zun/src/ZunMSWavSubDecoderPCM.h"

#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

ZunMSWavSubDecoderPCM::ZunMSWavSubDecoderPCM(StreamCursorInterface* stream, const WaveChunk* chunk)
    : ZunMSWavSubDecoder(stream, chunk) {
    m_channels = chunk->m_channels;
    m_sampleRate = static_cast<int32_t>(chunk->m_sampleRate);
    m_bitsPerSample = chunk->m_bitsPerSample;
    m_blockAlign = chunk->m_blockAlign;
    // 16-bit stereo gives 2 * 2 = 4; a depth below 8 bits gives 0 and is refused.
    m_frameBytes = static_cast<uint32_t>(m_channels) * static_cast<uint32_t>(m_bitsPerSample / 8);
    // Files are outside input: without whole frames and blocks nothing can be counted.
    if (m_frameBytes == 0 || m_blockAlign == 0) {
        Refuse();
        return;
    }
    uint64_t frames = GetDataSize() / m_frameBytes;
    m_totalSamples = frames > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(frames);
    GoToNextDataChunk();
}

uint64_t ZunMSWavSubDecoderPCM::GetDataSize() const {
    uint64_t size = 0;
    for (const DataNode* node = m_chunk->m_dataChunks; node; node = node->m_next) {
        size += static_cast<uint32_t>(node->m_size);
    }
    return size;
}

bool ZunMSWavSubDecoderPCM::LoopBack(int written, int& writtenAtLastLoop) {
    if (!m_loop) return false;
    // A whole lap that produced nothing would spin forever.
    if (written == writtenAtLastLoop) return false;
    writtenAtLastLoop = written;
    return Seek(0) == 0;
}

int ZunMSWavSubDecoderPCM::Decode(void* out, int bytes) {
    if (!m_stream || !out || m_frameBytes == 0) return 0;
    if (m_consumed >= m_chunkSize) GoToNextDataChunk();
    if (bytes <= 0) return 0;
    bytes -= static_cast<int>(static_cast<uint32_t>(bytes) % m_blockAlign);

    auto* bytesOut = static_cast<unsigned char*>(out);
    int written = 0;
    // Differs from any byte count, so the first restart is allowed even with nothing written yet.
    int writtenAtLastLoop = -1;
    while (written < bytes) {
        uint32_t left = m_chunkSize - m_consumed;
        uint32_t wanted = static_cast<uint32_t>(bytes - written);
        // A read stops at the chunk's end, since what follows is not sample data.
        if (wanted > left) wanted = left;
        int got = wanted > 0 ? m_stream->Read(bytesOut + written, static_cast<int>(wanted)) : 0;
        m_consumed += static_cast<uint32_t>(got);
        written += got;
        m_position += static_cast<uint32_t>(got) / m_frameBytes;

        if (m_consumed < m_chunkSize) {
            // Spare bytes can remain here: a 1002-byte chunk of 4-byte frames counts 250 frames
            // and leaves 2 bytes.
            if (m_position >= m_totalSamples) {
                if (!LoopBack(written, writtenAtLastLoop)) break;
                continue;
            }
            // The stream ran dry inside a chunk, as in a truncated file.
            if (got == 0) {
                m_end = true;
                break;
            }
            continue;
        }
        if (m_position < m_totalSamples) {
            GoToNextDataChunk();
            if (m_currentNode) continue;
            // Reads round down to whole frames, so the count can fall short: two 6-byte chunks of
            // 4-byte frames total 3 but count 1 each. Setting the total lets HasData see the end.
            m_position = m_totalSamples;
        }
        if (!LoopBack(written, writtenAtLastLoop)) break;
    }
    return written;
}

int ZunMSWavSubDecoderPCM::Seek(unsigned frame) {
    if (frame > m_totalSamples) {
        if (m_loop) {
            frame = m_totalSamples ? frame % m_totalSamples : 0;
        } else {
            frame = m_totalSamples;
        }
    }
    m_currentNode = nullptr;
    m_position = 0;
    GoToNextDataChunk();
    // A refused reader has a total of 0 and leaves here, before the division by m_blockAlign.
    if (frame == 0 || !m_currentNode) return 0;

    uint32_t remaining = frame;
    for (;;) {
        uint32_t chunkFrames = m_chunkSize / m_blockAlign;
        // Chunks of 100 and 200 frames with frame 150: the first is passed whole, then 50 frames
        // are skipped in the second. A chunk of exactly the remaining length is passed too.
        if (chunkFrames > remaining) break;
        m_position += chunkFrames;
        remaining -= chunkFrames;
        GoToNextDataChunk();
        if (remaining == 0 || !m_currentNode) return 0;
    }
    uint32_t skip = remaining * m_blockAlign;
    // Relative, because GoToNextDataChunk left the stream on the chunk's first data byte.
    m_stream->Seek(static_cast<int>(skip), ZUN_SEEK_CURRENT);
    m_position += remaining;
    m_consumed = skip;
    return 0;
}

bool ZunMSWavSubDecoderPCM::HasData() {
    if (!m_stream || m_end) return false;
    if (m_position < m_totalSamples) return true;
    if (!m_loop) return false;
    Seek(0);
    return m_position < m_totalSamples;
}

}  // namespace zun
