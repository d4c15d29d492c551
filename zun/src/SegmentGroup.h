#pragma once
// A group of playlist elements that decides which one plays next, in order or by weighted
// random choice. Groups count their loops (passes over their elements) and their plays
// (elements given), keep one step of undo, and transfer their playback state to copies of
// themselves; a count of -1 never runs out in practice.

#include <cstdint>

#include "zun/src/NativeChunks.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

enum GroupPeekMode : int {
    // As a normal pick would.
    GROUP_PEEK_NORMAL = 0,
    // Ignores the remaining counts (looking past a reset).
    GROUP_PEEK_IGNORE_COUNTS = 1,
};

class SegmentGroup : public ZunAllocated {
public:
    explicit SegmentGroup(const GroupInfos& infos);
    virtual ~SegmentGroup() = default;
    SegmentGroup(const SegmentGroup&) = default;
    SegmentGroup& operator=(const SegmentGroup&) = delete;

    // The element index to play, or -1 when the group has nothing more to give.
    virtual int GetGroupElementPosition() = 0;
    // The element index the next pick would give, changing nothing; or -1.
    virtual int PeekAtNextGroupElement(GroupPeekMode mode) = 0;
    // A new pass; the plays are kept when keepPlays is non-zero.
    virtual void Reset(int keepPlays) = 0;
    // Takes over the playback state of another group; the full state when the other is a
    // copy of the same kind, else only the counters.
    virtual void SetState(const SegmentGroup& other);
    // Undoes the last GetGroupElementPosition.
    virtual void SetToPreviousState() = 0;
    // A deep copy, or null when memory is short.
    virtual SegmentGroup* Clone() const = 0;
    virtual bool IsRandom() const = 0;

    int GetSelectMode() const { return m_selectMode; }
    bool IsValid() const { return m_valid; }

protected:
    bool m_valid = true;
    int32_t m_selectMode = 0;
    int32_t m_loopCount = 0;
    int32_t m_playCount = 0;
    int32_t m_loopsRemaining = 0;
    int32_t m_playsRemaining = 0;
    int32_t m_previousLoopsRemaining = 0;
    int32_t m_previousPlaysRemaining = 0;
};

}  // namespace zun
