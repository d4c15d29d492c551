#pragma once
// A segment group that gives its elements in the order they were added.

#include "zun/src/SAllocator.h"
#include "zun/src/SegmentGroup.h"

namespace zun {

// The playback state of a sequential group, for a group of another playlist.
struct SequentialGroupState {
    int32_t m_loopsRemaining = 0;
    int32_t m_playsRemaining = 0;
    int32_t m_nextPosition = 0;
    int32_t m_previousLoopsRemaining = 0;
    int32_t m_previousPlaysRemaining = 0;
    int32_t m_previousNextPosition = 0;
};

class SequentialGroup : public SegmentGroup {
public:
    explicit SequentialGroup(const GroupInfos& infos) : SegmentGroup(infos) {}
    SequentialGroup(const SequentialGroup& other) = default;

    // False when memory is short.
    bool AddElement(int32_t elementIndex);

    int GetGroupElementPosition() override;
    int PeekAtNextGroupElement(GroupPeekMode mode) override;
    void Reset(int keepPlays) override;
    void SetState(const SegmentGroup& other) override;
    void SetToPreviousState() override;
    SegmentGroup* Clone() const override;
    bool IsRandom() const override { return false; }

    void GetState(SequentialGroupState* state) const;
    void SetState(const SequentialGroupState* state);

private:
    ZunVector<int32_t> m_elements;
    int32_t m_nextPosition = 0;
    int32_t m_previousNextPosition = 0;
};

}  // namespace zun
