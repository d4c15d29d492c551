/*
 * Picks elements at random by weight while holding back those played recently. An element is
 * either a candidate or waiting in the history, and the total weight covers the candidates alone,
 * so each move between the lists must adjust it. The next pick is drawn ahead of time and kept as
 * an index into the candidates: GetGroupElementPosition plays it, updates the lists and counters
 * and draws again, while PeekAtNextGroupElement only reads it. Reset puts the whole group back in
 * play, and the state methods carry lists, counters and pick from one group to another.
 */
#include "zun/src/RandomGroup.h"

#include <cstdlib>
#include <new>

#include "zun/src/NativeCount.h"

namespace zun {

RandomGroup::RandomGroup(const GroupInfos& infos)
    : SegmentGroup(infos), m_historySize(infos.m_noRepeatCount), m_noRepeatCount(infos.m_noRepeatCount) {}

// Takes the candidates and their weight but starts with an empty history and a full round of
// picks. The first pick is drawn afresh, so two copies of one group may begin with different
// elements.
RandomGroup::RandomGroup(const RandomGroup& other)
    : SegmentGroup(other),
      m_candidates(other.m_candidates),
      m_elementCount(other.m_elementCount),
      m_historySize(other.m_historySize),
      m_noRepeatCount(other.m_noRepeatCount),
      m_totalWeight(other.m_totalWeight),
      m_picksRemaining(other.m_elementCount),
      m_previousPicksRemaining(other.m_elementCount),
      m_cameBack(other.m_cameBack) {
    ReserveLists();
    m_nextPick = GetActiveElementIndex();
}

// Each list gets room for the whole group, so that moving elements between them during playback
// need not allocate.
void RandomGroup::ReserveLists() {
    size_t room = m_elementCount > 0 ? static_cast<size_t>(m_elementCount) : 0;
    m_candidates.reserve(room);
    m_history.reserve(room);
}

// Does not draw a pick or set the pick counter; copying the group or calling Reset does that once
// the elements are in.
bool RandomGroup::AddElement(const RandomGroupElement& element) {
    try {
        m_candidates.push_back(element);
    } catch (const std::bad_alloc&) {
        m_valid = false;
        return false;
    }
    m_totalWeight += element.m_weight;
    ++m_elementCount;
    // With -1 the history size starts at -1 and grows with each element, so 4 elements end at 3.
    // Otherwise it is capped at one less than the element count: a no-repeat count of 5 with 3
    // elements gives 2. Either way at least one candidate is left to draw.
    if (m_noRepeatCount == -1) {
        ++m_historySize;
    } else {
        m_historySize = m_noRepeatCount < m_elementCount - 1 ? m_noRepeatCount : m_elementCount - 1;
    }
    return true;
}

int RandomGroup::GetActiveElementIndex() const {
    // Also keeps the remainder below from dividing by zero.
    if (m_candidates.empty() || m_totalWeight <= 0) return -1;
    int32_t r = static_cast<int32_t>(lrand48() % m_totalWeight);
    int64_t sum = 0;
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        sum += m_candidates[i].m_weight;
        // With weights 50, 30, 20 and r = 60 the sums run 50, 80, so index 1 is drawn. An element
        // of weight 0 is never drawn, as it does not raise the sum.
        if (sum > r) return static_cast<int>(i);
    }
    return -1;
}

int RandomGroup::GetGroupElementPosition() {
    if (m_playsRemaining == 0 || m_loopsRemaining == 0 || !HasPick(m_nextPick)) return -1;
    // A copy, because the slot is overwritten below.
    RandomGroupElement picked = m_candidates[static_cast<size_t>(m_nextPick)];
    if (m_historySize > 0) {
        m_history.push_back(picked);
        m_totalWeight -= picked.m_weight;
        // The last candidate fills the gap, so the order of candidates changes and earlier indices
        // no longer hold.
        m_candidates[static_cast<size_t>(m_nextPick)] = m_candidates.back();
        m_candidates.pop_back();
        // With a history size of 2, the first two picks just wait; the third makes three entries,
        // and the oldest becomes a candidate again. The flag tells SetToPreviousState whether that
        // happened.
        m_cameBack = static_cast<int>(m_history.size()) > m_historySize;
        if (m_cameBack) {
            RandomGroupElement back = m_history.front();
            m_history.erase(m_history.begin());
            m_candidates.push_back(back);
            m_totalWeight += back.m_weight;
        }
    }
    m_previousPlaysRemaining = m_playsRemaining;
    m_playsRemaining = CountDown(m_playsRemaining);
    m_previousPicksRemaining = m_picksRemaining;
    m_picksRemaining = CountDown(m_picksRemaining);
    // A round is as many picks as the group has elements, and each finished round uses up one
    // loop. The round is refilled only while loops remain.
    if (m_picksRemaining == 0) {
        m_previousLoopsRemaining = m_loopsRemaining;
        m_loopsRemaining = CountDown(m_loopsRemaining);
        if (m_loopsRemaining != 0) m_picksRemaining = m_elementCount;
    }
    m_previousNextPick = m_nextPick;
    // Drawn only after the lists and the total weight are final, since the result is an index into
    // the current candidates.
    m_nextPick = GetActiveElementIndex();
    return picked.m_element;
}

int RandomGroup::PeekAtNextGroupElement(GroupPeekMode) {
    return HasPick(m_nextPick) ? m_candidates[static_cast<size_t>(m_nextPick)].m_element : -1;
}

// The waiting elements rejoin before the draw, so the new pick is made from the whole group. A
// nonzero keepPlays leaves the play counter running.
void RandomGroup::Reset(int keepPlays) {
    for (const RandomGroupElement& waiting : m_history) {
        m_candidates.push_back(waiting);
        m_totalWeight += waiting.m_weight;
    }
    m_history.clear();
    m_previousLoopsRemaining = m_loopsRemaining;
    m_loopsRemaining = m_loopCount;
    m_previousPicksRemaining = m_picksRemaining;
    m_picksRemaining = m_elementCount;
    m_previousNextPick = m_nextPick;
    m_nextPick = GetActiveElementIndex();
    if (keepPlays) return;
    m_previousPlaysRemaining = m_playsRemaining;
    m_playsRemaining = m_playCount;
}

void RandomGroup::SetToPreviousState() {
    m_loopsRemaining = m_previousLoopsRemaining;
    m_playsRemaining = m_previousPlaysRemaining;
    m_nextPick = m_previousNextPick;
    m_picksRemaining = m_previousPicksRemaining;
    // Without a history a pick never touches the lists, so there is nothing to move back.
    if (m_historySize <= 0) return;
    bool removed = false;
    RandomGroupElement cameBack;
    // The pick appended the returning element last, so it is taken off the end before the newest
    // history entry is put there.
    if (m_cameBack && !m_candidates.empty()) {
        cameBack = m_candidates.back();
        m_candidates.pop_back();
        m_totalWeight -= cameBack.m_weight;
        removed = true;
    }
    if (!m_history.empty()) {
        RandomGroupElement newest = m_history.back();
        m_history.pop_back();
        m_candidates.push_back(newest);
        m_totalWeight += newest.m_weight;
    }
    if (removed) m_history.push_back(cameBack);
}

void RandomGroup::SetState(const SegmentGroup& other) {
    SegmentGroup::SetState(other);
    // The cast below relies on this test; for a group of another kind only the base state is taken
    // over.
    if (!other.IsRandom()) return;
    const auto& same = static_cast<const RandomGroup&>(other);
    // Both lists, so that every element stays in exactly one of them.
    if (!CopyLists(same.m_candidates, same.m_history)) return;
    m_noRepeatCount = same.m_noRepeatCount;
    m_historySize = same.m_historySize;
    m_totalWeight = same.m_totalWeight;
    m_picksRemaining = same.m_picksRemaining;
    m_previousPicksRemaining = same.m_previousPicksRemaining;
    m_nextPick = same.m_nextPick;
    m_previousNextPick = same.m_previousNextPick;
    m_cameBack = same.m_cameBack;
}

bool RandomGroup::CopyLists(const RandomGroupElements& candidates, const RandomGroupElements& history) {
    try {
        // Elements move between the lists as they are picked: room for all in each.
        size_t room = candidates.size() + history.size();
        // Both reservations come before either assignment, so running out of memory leaves both
        // lists as they were.
        m_candidates.reserve(room);
        m_history.reserve(room);
        m_candidates.assign(candidates.begin(), candidates.end());
        m_history.assign(history.begin(), history.end());
    } catch (const std::bad_alloc&) {
        m_valid = false;
        return false;
    }
    return true;
}

// The caller owns the result, which is null when memory runs out.
SegmentGroup* RandomGroup::Clone() const {
    try {
        return new RandomGroup(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void RandomGroup::GetState(RandomGroupState* state) const {
    state->m_loopsRemaining = m_loopsRemaining;
    state->m_playsRemaining = m_playsRemaining;
    state->m_nextPick = m_nextPick;
    state->m_totalWeight = m_totalWeight;
    state->m_picksRemaining = m_picksRemaining;
    state->m_previousLoopsRemaining = m_previousLoopsRemaining;
    state->m_previousPlaysRemaining = m_previousPlaysRemaining;
    state->m_previousNextPick = m_previousNextPick;
    state->m_previousPicksRemaining = m_previousPicksRemaining;
    // Pointers to the live lists, not copies: the state is good only while this group exists, and
    // later picks show through it.
    state->m_candidates = &m_candidates;
    state->m_history = &m_history;
}

void RandomGroup::SetState(const RandomGroupState* state) {
    // A state without both lists still sets the counters, the pick and the weight, and this group
    // keeps its own lists.
    if (state->m_candidates && state->m_history && !CopyLists(*state->m_candidates, *state->m_history)) return;
    m_loopsRemaining = state->m_loopsRemaining;
    m_playsRemaining = state->m_playsRemaining;
    m_nextPick = state->m_nextPick;
    m_totalWeight = state->m_totalWeight;
    m_picksRemaining = state->m_picksRemaining;
    m_previousLoopsRemaining = state->m_previousLoopsRemaining;
    m_previousPlaysRemaining = state->m_previousPlaysRemaining;
    m_previousNextPick = state->m_previousNextPick;
    m_previousPicksRemaining = state->m_previousPicksRemaining;
}

}  // namespace zun
