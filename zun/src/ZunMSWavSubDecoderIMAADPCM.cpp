/*
 * Prepares block reading for IMA ADPCM: the constructor checks the format, derives the samples per
 * block and allocates. After that the base's Decode and SeekWithinTotal call DecodeBlock, which
 * expands one raw block with the per-channel states.
 */
#include "zun/src/ZunMSWavSubDecoderIMAADPCM.h"

#include "zun/src/AdpcmBlock.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

namespace {
constexpr uint32_t kHeaderBytesPerChannel = 4;
}  // namespace

ZunMSWavSubDecoderIMAADPCM::ZunMSWavSubDecoderIMAADPCM(StreamCursorInterface* stream, const WaveChunk* chunk)
    : ZunMSWavBlockSubDecoder(stream, chunk) {
    GoToNextDataChunk();
    // Taken right after the move to the first chunk, while the stream stands on its first data
    // byte; block seeks count from here.
    m_firstDataOffset = m_stream ? m_stream->Tell() : 0;
    m_channels = chunk->m_channels;
    m_sampleRate = static_cast<int32_t>(chunk->m_sampleRate);
    m_bitsPerSample = 16;
    m_totalSamples = chunk->m_factSamples;
    m_blockAlign = chunk->m_blockAlign;
    uint32_t channels = static_cast<uint32_t>(m_channels);
    // Files are outside input: a block must at least hold every channel's header.
    if (channels == 0 || channels > kMaxChannels || chunk->m_bitsPerSample == 0 ||
        m_blockAlign < kHeaderBytesPerChannel * channels) {
        Refuse();
        return;
    }
    // Two samples per byte after the headers, plus one from the header itself: 1024 bytes in
    // stereo give (1024 - 8) * 2 / 2 + 1 = 1017.
    m_samplesPerBlock = ((m_blockAlign - kHeaderBytesPerChannel * channels) * 2) / channels + 1;
    // A block whose size is not whole groups still decodes its last group whole.
    uint32_t maxFrames = static_cast<uint32_t>(ImaBlockFrames(static_cast<int>(m_blockAlign), m_channels));
    if (!AllocateBuffers(m_blockAlign, maxFrames)) Refuse();
}

int ZunMSWavSubDecoderIMAADPCM::DecodeBlock(int16_t* out) {
    int got = ReadBlock();
    return ClampToTotal(DecodeImaBlock(m_rawBlock, got, m_channels, m_states, out));
}

int ZunMSWavSubDecoderIMAADPCM::Seek(unsigned frame) {
    if (m_channels <= 0) return -1;
    // With 1000 samples, frame 2300 becomes 300 when looping and 1000 otherwise.
    if (frame > m_totalSamples) frame = (m_loop && m_totalSamples) ? frame % m_totalSamples : m_totalSamples;
    SeekWithinTotal(frame);
    return 0;
}

}  // namespace zun
