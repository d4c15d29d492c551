#pragma once
// The playback state of the interactive-music sequencer: what a snapshot saves and a
// rewind restores, apart from the playlists (which each snapshot copies on its own).

#include <cstdint>

#include "zun/src/PlaylistElement.h"
#include "zun/src/SegmentState.h"

namespace zun {

struct NativeSequencerPlayState {
    NativeSequencerPlayState()
        : m_dying(SegmentState::Idle(SegmentState::ROLE_DYING)),
          m_old(SegmentState::Idle(SegmentState::ROLE_OLD)),
          m_current(SegmentState::Idle(SegmentState::ROLE_CURRENT)) {}

    // Music states; -1 none.
    int32_t m_previousState = -1;
    int32_t m_currentState = -1;
    int32_t m_requestedState = -1;
    // Playlist indices; -1 none.
    int32_t m_oldPlaylist = -1;
    int32_t m_currentPlaylist = -1;
    int32_t m_nextPlaylist = -1;
    bool m_resetPlaylist = true;
    // The elements of the old and the current segment, and the one being set up.
    PlaylistElement m_oldElement;
    PlaylistElement m_currentElement;
    PlaylistElement m_nextElement;
    // Transition rule indices; -1 none.
    int32_t m_previousRule = -1;
    int32_t m_currentRule = -1;
    // Sounding segments, 0 to 3.
    int32_t m_activeCount = 0;
    SegmentState m_dying;
    SegmentState m_old;
    SegmentState m_current;
    // Frame of the current segment at which the next element must start; -1 none.
    int32_t m_nextSync = -1;
    // In the decode call that reaches the sync point: the output frame at which the new
    // current segment starts; negative when that point already lies behind.
    int32_t m_startOffset = 0;
    bool m_hasData = true;
};

}  // namespace zun
