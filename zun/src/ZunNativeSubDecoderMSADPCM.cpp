/*
 * Supplies Microsoft ADPCM block decoding to the shared block sequencer, with the coefficients and
 * block length taken from the container's extension.
 */
#include "zun/src/ZunNativeSubDecoderMSADPCM.h"

#include "zun/src/AdpcmBlock.h"

namespace zun {

ZunNativeSubDecoderMSADPCM::ZunNativeSubDecoderMSADPCM(StreamCursorInterface* stream,
                                                       const NativeContainer& container,
                                                       NativePlaylistsManager* playlists)
    : ZunNativeBlockSubDecoder(stream, container, playlists), m_extension(container.GetExtension()) {
    int channels = m_format.m_channels;
    // The null test must come first, as the next one reads the extension. A block header takes 7
    // bytes per channel, so stereo needs at least 14. DecodeBlockBytes uses the extension
    // unchecked and relies on this refusal.
    if (!m_extension || m_extension->m_samplesPerBlock == 0 || (channels != 1 && channels != 2) ||
        m_format.m_blockAlign < 7 * channels) {
        ClearFormat();
        return;
    }
    m_samplesPerBlock = m_extension->m_samplesPerBlock;
    if (!AllocateBuffers()) ClearFormat();
}

int ZunNativeSubDecoderMSADPCM::DecodeBlockBytes(const unsigned char* block, int bytes, int16_t* out) {
    return DecodeMsBlock(block, bytes, m_format.m_channels, m_extension->m_coefficients,
                         m_extension->m_coefficientCount, m_states, out);
}

int ZunNativeSubDecoderMSADPCM::BlockFrames(int bytes) const { return MsBlockFrames(bytes, m_format.m_channels); }

}  // namespace zun
