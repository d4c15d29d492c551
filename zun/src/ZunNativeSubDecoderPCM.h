#pragma once
// Interactive-music codec for linear 16-bit PCM (format tag 1): frames are read straight
// from the stream, and emulated reading only moves the positions.

#include "zun/src/ZunNativeSubDecoder.h"

namespace zun {

class ZunNativeSubDecoderPCM : public ZunNativeSubDecoder {
public:
    // Refuses (0 channels) data whose frames are not 16-bit samples of every channel.
    ZunNativeSubDecoderPCM(StreamCursorInterface* stream, const NativeContainer& container,
                           NativePlaylistsManager* playlists);

protected:
    int32_t GetBytePositionFromSampleOffset(int32_t sample) override;
    int ReadFrames(int16_t* out, int frames, SegmentState* state, bool emulate) override;
    int SeekSegment(int32_t sample, SegmentState* state, bool emulate) override;
};

}  // namespace zun
