/*
 * Holds the format fields and the walk along the data chunks that the readers share: m_currentNode
 * is the chunk being read and m_consumed the bytes taken from it.
 */
#include "zun/src/ZunMSWavSubDecoder.h"

#include "zun/src/FileIOHooks.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

ZunMSWavSubDecoder::ZunMSWavSubDecoder(StreamCursorInterface* stream, const WaveChunk* chunk)
    : m_stream(stream), m_chunk(chunk) {}

TrackParams ZunMSWavSubDecoder::GetTrackParams() const {
    TrackParams params;
    if (m_channels <= 0) return params;
    params.m_channels = m_channels;
    params.m_sampleRate = m_sampleRate;
    params.m_bitsPerSample = m_bitsPerSample;
    params.m_sampleCount = static_cast<int32_t>(m_totalSamples);
    return params;
}

void ZunMSWavSubDecoder::Refuse() {
    m_channels = 0;
    m_sampleRate = 0;
    m_bitsPerSample = 0;
    m_totalSamples = 0;
}

void ZunMSWavSubDecoder::GoToNextDataChunk() {
    const DataNode* next = m_currentNode ? m_currentNode->m_next : m_chunk->m_dataChunks;
    if (!next) {
        m_chunkSize = 0;
        // A null node is how callers recognize the end of the list.
        m_currentNode = nullptr;
        return;
    }
    m_currentNode = next;
    // Steps over the chunk's 8-byte RIFF header, its id and size.
    if (m_stream) m_stream->Seek(next->m_offset + 8, ZUN_SEEK_BEGIN);
    m_chunkSize = static_cast<uint32_t>(next->m_size);
    m_consumed = 0;
}

}  // namespace zun
