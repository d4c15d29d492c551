#pragma once
// What the mixer plays, and the check each file decoder makes of what a file says before
// anything is sized by it: 1 or 2 channels at 1,000 to 384,000 Hz. Emitter buffers are
// bounded apart from it, since a raw source's parameters come from its caller.

#include <cstdint>

namespace zun {

constexpr int32_t kMinTrackSampleRate = 1000;
constexpr int32_t kMaxTrackSampleRate = 384000;
constexpr int32_t kMaxTrackChannels = 2;
// A quarter second of 16-bit output at the highest rate and channel count.
constexpr int32_t kMaxEmitterBufferBytes = kMaxTrackSampleRate * kMaxTrackChannels * 2 / 4;

// True when channels and rate can be played; otherwise one line on the engine console
// names the decoder and what the file said.
bool IsPlayableTrack(const char* decoder, int64_t channels, int64_t rate);

}  // namespace zun
