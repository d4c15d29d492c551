#pragma once
// The SWF SOUNDINFO record that StartSound tags and button transition sounds carry: the
// stop and no-multiple flags, the optional in and out points, a loop count and an
// envelope of volume points.

#include <cstdint>

#include "swf/core/Array.h"

namespace swf {

class Stream;

struct sound_envelope {
    uint32_t m_position = 0;  // in 44 kHz samples
    uint16_t m_leftLevel = 0;
    uint16_t m_rightLevel = 0;
};

struct sound_info {
    bool m_noMultiple = false;
    bool m_stopPlayback = false;
    bool m_hasEnvelope = false;
    bool m_hasLoops = false;
    bool m_hasOutPoint = false;
    bool m_hasInPoint = false;
    uint32_t m_inPoint = 0;
    uint32_t m_outPoint = 0;
    uint16_t m_loopCount = 0;
    array<sound_envelope> m_envelopes;

    // Two reserved bits, the six flags, then what they announce. Without an envelope the
    // envelope array is emptied.
    void read(Stream* in);
};

}  // namespace swf
