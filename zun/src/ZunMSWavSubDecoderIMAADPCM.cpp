#include "zun/src/ZunMSWavSubDecoderIMAADPCM.h"

#include "zun/src/StreamCursorInterface.h"

namespace zun {

namespace {
constexpr uint32_t kHeaderBytesPerChannel = 4;
constexpr uint32_t kGroupBytesPerChannel = 4;
}  // namespace

ZunMSWavSubDecoderIMAADPCM::ZunMSWavSubDecoderIMAADPCM(StreamCursorInterface* stream, const WaveChunk* chunk)
    : ZunMSWavBlockSubDecoder(stream, chunk) {
    GoToNextDataChunk();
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
    m_samplesPerBlock = ((m_blockAlign - kHeaderBytesPerChannel * channels) * 2) / channels + 1;
    // A block whose size is not whole groups still decodes its last group whole.
    uint32_t groupBytes = kGroupBytesPerChannel * channels;
    uint32_t groups = (m_blockAlign - kHeaderBytesPerChannel * channels + groupBytes - 1) / groupBytes;
    if (!AllocateBuffers(kHeaderBytesPerChannel * channels + groups * groupBytes, 1 + 8 * groups)) Refuse();
}

int ZunMSWavSubDecoderIMAADPCM::DecodeBlock(int16_t* out) {
    int got = ReadBlock();
    int channels = m_channels;
    int headerBytes = static_cast<int>(kHeaderBytesPerChannel) * channels;
    if (got < headerBytes) return 0;
    const unsigned char* block = m_rawBlock;
    for (int c = 0; c < channels; ++c) {
        const unsigned char* header = block + kHeaderBytesPerChannel * c;
        int16_t sample = static_cast<int16_t>(header[0] | (header[1] << 8));
        int index = header[2];
        if (index > AdpcmDecoder::kStepCount - 1) index = AdpcmDecoder::kStepCount - 1;
        m_states[c].m_predicted = sample;
        m_states[c].m_stepIndex = static_cast<int8_t>(index);
        out[c] = sample;
    }
    int frames = 1;
    int groupBytes = static_cast<int>(kGroupBytesPerChannel) * channels;
    for (int offset = headerBytes; offset < got; offset += groupBytes) {
        for (int c = 0; c < channels; ++c) {
            const unsigned char* p = block + offset + kGroupBytesPerChannel * c;
            uint32_t word = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
            AdpcmDecoder::DecodeAdpcm(word, m_states[c], out + static_cast<size_t>(frames) * channels + c, channels, 8);
        }
        frames += 8;
    }
    return ClampToTotal(frames);
}

int ZunMSWavSubDecoderIMAADPCM::Seek(unsigned frame) {
    if (m_channels <= 0) return -1;
    if (frame > m_totalSamples) frame = (m_loop && m_totalSamples) ? frame % m_totalSamples : m_totalSamples;
    SeekWithinTotal(frame);
    return 0;
}

}  // namespace zun
