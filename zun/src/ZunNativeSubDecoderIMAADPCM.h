#pragma once
// Interactive-music codec for IMA ADPCM (format tag 17), up to 8 channels.

#include "zun/src/AdpcmDecoder.h"
#include "zun/src/ZunNativeBlockSubDecoder.h"

namespace zun {

class ZunNativeSubDecoderIMAADPCM : public ZunNativeBlockSubDecoder {
public:
    static constexpr int kMaxChannels = 8;

    // Refuses (0 channels) more than 8 channels, blocks too small for their headers, or
    // a lack of memory.
    ZunNativeSubDecoderIMAADPCM(StreamCursorInterface* stream, const NativeContainer& container,
                                NativePlaylistsManager* playlists);

protected:
    int DecodeBlockBytes(const unsigned char* block, int bytes, int16_t* out) override;
    int BlockFrames(int bytes) const override;

private:
    // One per channel, shared by every segment: each block starts them afresh.
    AdpcmState m_states[kMaxChannels];
};

}  // namespace zun
