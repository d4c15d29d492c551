/*
 * Screens a track's channel count and sample rate against the mixer's limits, and prints the
 * refusal itself.
 */
#include "zun/src/TrackLimits.h"

#include "zun/src/Console.h"

namespace zun {

bool IsPlayableTrack(const char* decoder, int64_t channels, int64_t rate) {
    // The 64-bit arguments keep a count such as 4294967298 from wrapping to 2 before the
    // comparison.
    if (channels >= 1 && channels <= kMaxTrackChannels && rate >= kMinTrackSampleRate && rate <= kMaxTrackSampleRate) {
        return true;
    }
    Console::PrintStatic(0, "%s: refused a track of %lld channels at %lld Hz (the mixer plays 1 to %d channels at %d to %d Hz)\n",
                         decoder, static_cast<long long>(channels), static_cast<long long>(rate), kMaxTrackChannels,
                         kMinTrackSampleRate, kMaxTrackSampleRate);
    return false;
}

}  // namespace zun
