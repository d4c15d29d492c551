#pragma once
// One playlist of the interactive-music container: its elements (a segment each, with how
// to enter and loop it) and the segment groups that choose among them. Mode 0 takes a
// group's elements until it runs out and then moves to the next group; any other mode
// takes one element from each group in turn. The playlist loops over its groups.

#include "zun/src/NativeChunks.h"
#include "zun/src/PlaylistElement.h"
#include "zun/src/SAllocator.h"
#include "zun/src/SegmentGroup.h"

namespace zun {

using SegmentGroups = ZunVector<SegmentGroup*>;

// The playback state of a playlist, for another playlist to take over.
struct PlaylistState {
    int32_t m_currentGroup = 0;
    int32_t m_currentElement = 0;
    int32_t m_loopsRemaining = 0;
    int32_t m_previousGroup = 0;
    int32_t m_previousElement = 0;
    int32_t m_previousLoopsRemaining = 0;
    const SegmentGroups* m_groups = nullptr;
};

class NativePlaylist : public ZunAllocated {
public:
    explicit NativePlaylist(const PlaylistInfos& infos);
    // A deep copy; IsValid() is false when memory was short.
    NativePlaylist(const NativePlaylist& other);
    ~NativePlaylist();
    NativePlaylist& operator=(const NativePlaylist&) = delete;

    // Building from the file; each makes the playlist invalid on a failure (memory, a
    // group or element index out of range, a negative weight in a random group).
    bool AddGroup(const GroupInfos& infos);
    bool AddPlaylistElement(const PlaylistElementInfos& infos);

    // The next element (advances), or null when the playlist has run out.
    const PlaylistElement* GetPlaylistElement();
    // The element at index, or null when there is none or no loops remain.
    const PlaylistElement* GetPlaylistElement(int index);
    const PlaylistElement* GetCurrentElement();
    int GetCurrentPosition() const { return m_currentElement; }
    // What the next GetPlaylistElement() would give, changing nothing.
    const PlaylistElement* PeekAtNextElement();
    void Reset();
    // Undoes the last pick.
    void SetToPreviousState();

    void GetState(PlaylistState* state) const;
    // Takes over the state of another playlist, group by group where the kinds match.
    void SetState(const PlaylistState* state);
    // Takes over the complete state of a copy of this playlist.
    void SetState(const NativePlaylist& other);

    bool IsValid() const { return m_valid; }
    int GetElementCount() const { return static_cast<int>(m_elements.size()); }
    const SegmentGroup* GetGroup(int index) const;
    const ZunVector<PlaylistElement>& GetElements() const { return m_elements; }

private:
    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    // The current group, brought back into range after a state taken from a larger playlist.
    int CurrentGroup() const;
    int NextFromCurrentGroup();
    int NextInTurn();
    int PeekFromCurrentGroup(int current);
    int PeekInTurn(int current);
    void ResetGroups(int keepPlays);
    const PlaylistElement* Element(int index);
    const PlaylistElement* Take(int index);

    bool m_valid = true;
    int32_t m_mode = 0;
    int32_t m_loopCount = 1;
    int32_t m_currentGroup = 0;
    int32_t m_currentElement = 0;
    int32_t m_loopsRemaining = 1;
    int32_t m_previousGroup = 0;
    int32_t m_previousElement = 0;
    int32_t m_previousLoopsRemaining = 1;
    SegmentGroups m_groups;
    ZunVector<PlaylistElement> m_elements;
};

}  // namespace zun
