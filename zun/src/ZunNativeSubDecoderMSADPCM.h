#pragma once
// Interactive-music codec for Microsoft ADPCM (format tag 2), mono or stereo, with the
// coefficient pairs and samples per block of the container's "Msae" chunk.

#include "zun/src/ZunMSWavSubDecoderMSADPCM.h"
#include "zun/src/ZunNativeBlockSubDecoder.h"

namespace zun {

class ZunNativeSubDecoderMSADPCM : public ZunNativeBlockSubDecoder {
public:
    // Refuses (0 channels) other channel counts than 1 and 2, a container without the
    // extension or with 0 samples per block, blocks too small for their headers, or a
    // lack of memory.
    ZunNativeSubDecoderMSADPCM(StreamCursorInterface* stream, const NativeContainer& container,
                               NativePlaylistsManager* playlists);

protected:
    int DecodeBlockBytes(const unsigned char* block, int bytes, int16_t* out) override;
    int BlockFrames(int bytes) const override;

private:
    const FmtExtendedInfos* m_extension;
    MsAdpcmState m_states[2];
};

}  // namespace zun
