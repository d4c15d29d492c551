#pragma once
// The tables of one interactive-music container, parsed once by the first cursor and then
// shared read-only by every cursor of the data source (each copies the playlists, which
// playback changes).
//
// Cue lists hold at least four entries once parsed: index 0 the segment's start, 1 its
// entry cue, 2 its exit cue, the last its final sample; indices from 3 on are further sync
// cues.

#include <functional>

#include "zun/src/NativeChunks.h"
#include "zun/src/NativePlaylistsManager.h"
#include "zun/src/SAllocator.h"

namespace zun {

using AudioSegments = ZunVector<AudioSegment>;
// The playlist of each state.
using States = ZunVector<int32_t>;
using TransitionRules = ZunVector<TransitionRule>;
using CueList = ZunVector<int32_t>;
using CueLists = ZunVector<CueList>;
// Row of a from-state: the n-th entry is the change to state n.
using TransitionRow = ZunVector<TransitionParams>;
using TransitionTable = ZunVector<TransitionRow>;
// Looked up without building a string.
using StateNameMap = ZunMap<ZunString, int32_t, std::less<>>;

class NativeContainer {
public:
    NativeContainer() = default;
    NativeContainer(const NativeContainer&) = delete;
    NativeContainer& operator=(const NativeContainer&) = delete;

    // Drops everything parsed; the container needs parsing again.
    void Clear();

    // The builders the parser fills; each throws std::bad_alloc when memory is short.
    FmtExtendedInfos* CreateFmtExtendedInfosContainer();
    // count segment slots, each with an empty cue list.
    void CreateSegmentsInfoContainers(int count);
    void CreateStatesContainer(int count);
    void CreateTransitionRulesContainer(int count);
    // One empty row per state.
    void CreateTransitionsContainer(int stateCount);
    bool CreatePlaylistsContainer(int count) { return m_playlists.Init(count); }

    // The state called name (exact, case-sensitive), or -1.
    int FindState(const char* name) const;
    // The change from one state to another; null when the row has no such entry.
    const TransitionParams* GetTransition(int from, int to) const;
    // Null when the file has no "Msae" chunk.
    const FmtExtendedInfos* GetExtension() const { return m_hasExtension ? &m_extension : nullptr; }

    NativeChunks m_chunks;
    AudioSegments m_segments;
    NativePlaylistsManager m_playlists;
    States m_states;
    TransitionRules m_rules;
    CueLists m_cues;
    TransitionTable m_transitions;
    StateNameMap m_stateNames;
    FmtExtendedInfos m_extension;
    bool m_hasExtension = false;
    bool m_needsParsing = true;
};

}  // namespace zun
