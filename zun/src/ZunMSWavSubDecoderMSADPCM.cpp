/*
 * Decodes Microsoft ADPCM with predictor coefficients taken from the file. The constructor reads
 * them and the samples per block through ReadExtension, then moves to the data and allocates the
 * buffers. DecodeBlock hands each raw block to DecodeMsBlock along with the coefficients and
 * channel states, while DecodeSample holds the arithmetic for a single nibble.
 */
#include "zun/src/ZunMSWavSubDecoderMSADPCM.h"

#include "zun/src/AdpcmBlock.h"
#include "zun/src/FileIOHooks.h"
#include "zun/src/LittleEndian.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

// Step factors in 1/256, indexed by the unsigned nibble: 8 to 15 stand for -8 to -1, so nibble 8
// triples the step (768 / 256) and small nibbles shrink it to about 0.9.
const int ZunMSWavSubDecoderMSADPCM::kAdaptationTable[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                                              768, 614, 512, 409, 307, 230, 230, 230};

namespace {

constexpr uint32_t kHeaderBytesPerChannel = 7;
constexpr uint32_t kStandardFmtBytes = 16;

}  // namespace

ZunMSWavSubDecoderMSADPCM::ZunMSWavSubDecoderMSADPCM(StreamCursorInterface* stream, const WaveChunk* chunk)
    : ZunMSWavBlockSubDecoder(stream, chunk) {
    // Moves the stream to the fmt chunk, so it must come before the walk to the data and the Tell
    // below.
    bool extension = ReadExtension(chunk);
    GoToNextDataChunk();
    m_firstDataOffset = m_stream ? m_stream->Tell() : 0;
    m_bitsPerSample = 16;
    m_channels = chunk->m_channels;
    m_sampleRate = static_cast<int32_t>(chunk->m_sampleRate);
    m_totalSamples = chunk->m_factSamples;
    m_blockAlign = chunk->m_blockAlign;
    uint32_t channels = static_cast<uint32_t>(m_channels);
    // Files are outside input: a block must hold every channel's header, and seeking
    // divides by the samples per block.
    if (!extension || (channels != 1 && channels != 2) || chunk->m_bitsPerSample == 0 ||
        m_blockAlign < kHeaderBytesPerChannel * channels || m_samplesPerBlock == 0) {
        Refuse();
        return;
    }
    uint32_t maxFrames = static_cast<uint32_t>(MsBlockFrames(static_cast<int>(m_blockAlign), m_channels));
    if (!AllocateBuffers(m_blockAlign, maxFrames)) Refuse();
}

bool ZunMSWavSubDecoderMSADPCM::ReadExtension(const WaveChunk* chunk) {
    if (!m_stream || chunk->m_fmtSize <= kStandardFmtBytes) return false;
    uint32_t length = chunk->m_fmtSize - kStandardFmtBytes;
    // Keeps the read within the local array.
    if (length > static_cast<uint32_t>(kMaxExtension)) length = kMaxExtension;
    // The extension follows the standard fields wherever the fmt chunk lies.
    if (m_stream->Seek(chunk->m_fmtOffset + static_cast<int>(kStandardFmtBytes), ZUN_SEEK_BEGIN) != 0) return false;
    unsigned char bytes[kMaxExtension] = {};
    int got = m_stream->Read(bytes, static_cast<int>(length));
    if (got < 4) return false;
    m_extraSize = LittleEndianS16(bytes);
    // Read as unsigned, so counts above 32767 stay positive.
    m_samplesPerBlock = static_cast<uint16_t>(LittleEndianS16(bytes + 2));
    int count = got >= 6 ? LittleEndianS16(bytes + 4) : 0;
    // Only pairs that really arrived count: 30 bytes hold (30 - 6) / 4 = 6, even if the file
    // claims 7.
    int available = got >= 6 ? (got - 6) / 4 : 0;
    if (count > available) count = available;
    if (count < 0) count = 0;
    m_coefficientCount = static_cast<int16_t>(count);
    for (int i = 0; i < count; ++i) {
        m_coefficients[i][0] = LittleEndianS16(bytes + 6 + 4 * i);
        m_coefficients[i][1] = LittleEndianS16(bytes + 8 + 4 * i);
    }
    return true;
}

int16_t ZunMSWavSubDecoderMSADPCM::DecodeSample(MsAdpcmState& state, int nibble, const int16_t* coefficients) {
    // Samples 1000 and 900 with coefficients 512 and -256 predict (512000 - 230400) >> 8 = 1100.
    // Nibble 14 means -2, so a step of 100 gives 900, and the step becomes 23000 >> 8 = 89. The
    // sum can reach 2^31, hence 64 bits.
    int64_t weighted = static_cast<int64_t>(state.m_sample1) * coefficients[0] +
                       static_cast<int64_t>(state.m_sample2) * coefficients[1];
    int predictor = static_cast<int>(weighted >> 8);
    int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    int value = predictor + signedNibble * static_cast<int>(state.m_delta);
    if (value > 32767) value = 32767;
    if (value < -32768) value = -32768;
    int delta = (static_cast<int>(state.m_delta) * kAdaptationTable[nibble]) >> 8;
    // A step of 0 would stay 0 whatever the factor.
    if (delta < 16) delta = 16;
    state.m_delta = static_cast<uint16_t>(delta);
    state.m_sample2 = state.m_sample1;
    state.m_sample1 = static_cast<int16_t>(value);
    return state.m_sample1;
}

int ZunMSWavSubDecoderMSADPCM::DecodeBlock(int16_t* out) {
    int got = ReadBlock();
    return ClampToTotal(DecodeMsBlock(m_rawBlock, got, m_channels, m_coefficients, m_coefficientCount, m_states, out));
}

int ZunMSWavSubDecoderMSADPCM::Seek(unsigned frame) {
    if (m_channels <= 0) return -1;
    if (frame > m_totalSamples) {
        if (!m_loop || m_totalSamples == 0) return -1;
        frame %= m_totalSamples;
    }
    // Also refuses frame 0 of an empty total, which ends the restart of a looping Decode.
    if (frame == m_totalSamples) return -1;
    SeekWithinTotal(frame);
    return 0;
}

}  // namespace zun
