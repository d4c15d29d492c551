/*
 * Walks a list of element indices in the order they were added, keeping the next position and
 * wrapping it at the end. A pick needs at least one element and both plays and loops remaining; it
 * counts down a play each time, but a loop only on a wrap. Peeking reads the same position without
 * moving it. State transfers carry positions and counters but not elements, so the receiving group
 * may hold a list of another length.
 */
#include "zun/src/SequentialGroup.h"

#include <new>

#include "zun/src/NativeCount.h"

namespace zun {

bool SequentialGroup::AddElement(int32_t elementIndex) {
    try {
        m_elements.push_back(elementIndex);
    } catch (const std::bad_alloc&) {
        // The mark stays after a failure: a later add that succeeds still returns false, unless
        // SetState has meanwhile copied the flag from a valid group.
        m_valid = false;
    }
    return m_valid;
}

int SequentialGroup::GetGroupElementPosition() {
    int count = static_cast<int>(m_elements.size());
    if (m_playsRemaining == 0 || m_loopsRemaining == 0 || count == 0) return -1;
    // A state taken over from a longer group of another playlist starts a new pass.
    if (m_nextPosition < 0 || m_nextPosition >= count) m_nextPosition = 0;
    int element = m_elements[static_cast<size_t>(m_nextPosition)];
    // Saved after the range correction, so it is a usable index into this list.
    m_previousNextPosition = m_nextPosition;
    // With three elements and position 2, the pick gives the third element, the position returns
    // to 0 and the pass is counted. From position 0 or 1 it only moves on by one.
    if (++m_nextPosition >= count) {
        m_nextPosition = 0;
        m_previousLoopsRemaining = m_loopsRemaining;
        m_loopsRemaining = CountDown(m_loopsRemaining);
    }
    m_previousPlaysRemaining = m_playsRemaining;
    m_playsRemaining = CountDown(m_playsRemaining);
    return element;
}

int SequentialGroup::PeekAtNextGroupElement(GroupPeekMode mode) {
    int count = static_cast<int>(m_elements.size());
    if (count == 0) return -1;
    if (mode != GROUP_PEEK_IGNORE_COUNTS && (m_playsRemaining == 0 || m_loopsRemaining == 0)) return -1;
    // The same correction as in a pick, but on a local copy, so a peek leaves the stored position
    // alone.
    int position = (m_nextPosition < 0 || m_nextPosition >= count) ? 0 : m_nextPosition;
    return m_elements[static_cast<size_t>(position)];
}

void SequentialGroup::Reset(int keepPlays) {
    m_previousNextPosition = m_nextPosition;
    m_nextPosition = 0;
    m_previousLoopsRemaining = m_loopsRemaining;
    m_loopsRemaining = m_loopCount;
    if (keepPlays) return;
    m_previousPlaysRemaining = m_playsRemaining;
    m_playsRemaining = m_playCount;
}

void SequentialGroup::SetState(const SegmentGroup& other) {
    SegmentGroup::SetState(other);
    // The cast below relies on every group that is not random being a SequentialGroup; a further
    // kind of group would need its own test here.
    if (other.IsRandom()) return;
    const auto& same = static_cast<const SequentialGroup&>(other);
    m_nextPosition = same.m_nextPosition;
    m_previousNextPosition = same.m_previousNextPosition;
}

void SequentialGroup::SetToPreviousState() {
    m_loopsRemaining = m_previousLoopsRemaining;
    m_playsRemaining = m_previousPlaysRemaining;
    m_nextPosition = m_previousNextPosition;
}

// The copy has its own element vector and belongs to the caller.
SegmentGroup* SequentialGroup::Clone() const {
    try {
        return new SequentialGroup(*this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void SequentialGroup::GetState(SequentialGroupState* state) const {
    state->m_loopsRemaining = m_loopsRemaining;
    state->m_playsRemaining = m_playsRemaining;
    state->m_nextPosition = m_nextPosition;
    state->m_previousLoopsRemaining = m_previousLoopsRemaining;
    state->m_previousPlaysRemaining = m_previousPlaysRemaining;
    state->m_previousNextPosition = m_previousNextPosition;
}

// The position is stored without a range check, since picks and peeks correct it against their own
// list.
void SequentialGroup::SetState(const SequentialGroupState* state) {
    m_loopsRemaining = state->m_loopsRemaining;
    m_playsRemaining = state->m_playsRemaining;
    m_nextPosition = state->m_nextPosition;
    m_previousLoopsRemaining = state->m_previousLoopsRemaining;
    m_previousPlaysRemaining = state->m_previousPlaysRemaining;
    m_previousNextPosition = state->m_previousNextPosition;
}

}  // namespace zun
