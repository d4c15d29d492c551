#pragma once
// One entry of an interactive-music playlist: a segment and how to enter and loop it. The
// sequencer takes a copy of the element it plays next.

#include <cstdint>

namespace zun {

struct PlaylistElement {
    // -1: none.
    int32_t m_segment = -1;
    // 1: the segment starts where the previous one stood. Always 0 in a playlist; only a
    // transition rule sets it, on the sequencer's copy.
    int32_t m_continue = 0;
    // 1: start at the segment's first cue, otherwise at its entry cue.
    int32_t m_entryFlag = 0;
    // 1: on its last loop the segment plays past its exit cue to its last cue.
    int32_t m_playToEnd = 0;
    int32_t m_loopCount = 1;
};

}  // namespace zun
