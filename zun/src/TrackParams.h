#pragma once
// What a decoder reports of a track. Zero channels mean the source cannot decode.

#include <cstdint>

namespace zun {

struct TrackParams {
    int32_t m_channels = 0;
    int32_t m_sampleRate = 0;
    int32_t m_bitsPerSample = 0;
    // Frames per channel.
    int32_t m_sampleCount = 0;
};

}  // namespace zun
