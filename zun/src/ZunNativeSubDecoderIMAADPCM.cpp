/*
 * Supplies the IMA ADPCM block arithmetic to the shared block sequencer. The constructor checks
 * the format, works out the block size in frames and then allocates the buffers.
 */
#include "zun/src/ZunNativeSubDecoderIMAADPCM.h"

#include "zun/src/AdpcmBlock.h"

namespace zun {

ZunNativeSubDecoderIMAADPCM::ZunNativeSubDecoderIMAADPCM(StreamCursorInterface* stream,
                                                         const NativeContainer& container,
                                                         NativePlaylistsManager* playlists)
    : ZunNativeBlockSubDecoder(stream, container, playlists) {
    int channels = m_format.m_channels;
    int blockAlign = m_format.m_blockAlign;
    if (channels <= 0 || channels > kMaxChannels || blockAlign < 4 * channels) {
        ClearFormat();
        return;
    }
    // Each channel has a 4-byte header holding one sample, then two samples per byte: a stereo
    // block of 2048 bytes gives 2041 frames.
    m_samplesPerBlock = ((blockAlign - 4 * channels) * 2) / channels + 1;
    if (!AllocateBuffers()) ClearFormat();
}

int ZunNativeSubDecoderIMAADPCM::DecodeBlockBytes(const unsigned char* block, int bytes, int16_t* out) {
    return DecodeImaBlock(block, bytes, m_format.m_channels, m_states, out);
}

int ZunNativeSubDecoderIMAADPCM::BlockFrames(int bytes) const { return ImaBlockFrames(bytes, m_format.m_channels); }

}  // namespace zun
