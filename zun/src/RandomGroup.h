#pragma once
// A segment group that picks its elements by weighted random choice through the process's
// lrand48 generator (which the engine never seeds). Recent picks wait in a history and are
// not picked again until they leave it; the next pick is drawn in advance, so a peek
// reports what the next pick will give.

#include "zun/src/SAllocator.h"
#include "zun/src/SegmentGroup.h"

namespace zun {

struct RandomGroupElement {
    int32_t m_element = 0;
    int32_t m_weight = 0;
};

using RandomGroupElements = ZunVector<RandomGroupElement>;

// The playback state of a random group, for a group of another playlist.
struct RandomGroupState {
    int32_t m_loopsRemaining = 0;
    int32_t m_playsRemaining = 0;
    int32_t m_nextPick = -1;
    int32_t m_totalWeight = 0;
    int32_t m_picksRemaining = 0;
    int32_t m_previousLoopsRemaining = 0;
    int32_t m_previousPlaysRemaining = 0;
    int32_t m_previousNextPick = -1;
    int32_t m_previousPicksRemaining = 0;
    const RandomGroupElements* m_candidates = nullptr;
    const RandomGroupElements* m_history = nullptr;
};

class RandomGroup : public SegmentGroup {
public:
    explicit RandomGroup(const GroupInfos& infos);
    RandomGroup(const RandomGroup& other);

    // False when memory is short; the caller keeps weights and their sum in range.
    bool AddElement(const RandomGroupElement& element);

    int GetGroupElementPosition() override;
    int PeekAtNextGroupElement(GroupPeekMode mode) override;
    void Reset(int keepPlays) override;
    void SetState(const SegmentGroup& other) override;
    void SetToPreviousState() override;
    SegmentGroup* Clone() const override;
    bool IsRandom() const override { return true; }

    void GetState(RandomGroupState* state) const;
    void SetState(const RandomGroupState* state);

    // The weighted draw: an index into the candidates, or -1.
    int GetActiveElementIndex() const;

    int GetHistorySize() const { return m_historySize; }
    int GetTotalWeight() const { return m_totalWeight; }
    const RandomGroupElements& GetCandidates() const { return m_candidates; }
    const RandomGroupElements& GetHistory() const { return m_history; }

private:
    bool HasPick(int pick) const { return pick >= 0 && pick < static_cast<int>(m_candidates.size()); }
    // Room for every element in both lists, so that picks never allocate.
    void ReserveLists();
    // Copies both lists of another group; false when memory is short.
    bool CopyLists(const RandomGroupElements& candidates, const RandomGroupElements& history);

    RandomGroupElements m_candidates;
    // Oldest at the front.
    RandomGroupElements m_history;
    int32_t m_elementCount = 0;
    int32_t m_historySize = 0;
    int32_t m_noRepeatCount = 0;
    int32_t m_nextPick = -1;
    int32_t m_totalWeight = 0;
    int32_t m_picksRemaining = 0;
    int32_t m_previousNextPick = -1;
    int32_t m_previousPicksRemaining = 0;
    // The last pick returned an element from the history to the candidates.
    bool m_cameBack = false;
};

}  // namespace zun
