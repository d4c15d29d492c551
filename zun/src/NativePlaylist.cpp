/*
 * Chooses the next element of a playlist by asking its segment groups and counting passes over
 * them. Groups are added first, then elements, each of which names a group by index; after that
 * the Get methods advance the position and the Peek methods work out a result without storing
 * anything. Groups answer with an element index or -1, which Element turns into a pointer or null.
 * The current group, current element and remaining loops are shared by all of this, and each has a
 * "previous" partner that SetToPreviousState restores.
 */
#include "zun/src/NativePlaylist.h"

#include <climits>
#include <new>

#include "zun/src/NativeCount.h"
#include "zun/src/RandomGroup.h"
#include "zun/src/SequentialGroup.h"

namespace zun {

// A loop count of 0 yields no elements at all. A negative one, such as -1, counts down away from 0
// and so goes on practically without end.
NativePlaylist::NativePlaylist(const PlaylistInfos& infos)
    : m_mode(infos.m_mode),
      m_loopCount(infos.m_loopCount),
      m_loopsRemaining(infos.m_loopCount),
      m_previousLoopsRemaining(infos.m_loopCount) {}

// Groups are owned through raw pointers, so each is cloned. Exceptions are caught here because a
// constructor that throws gets no destructor call, and the clones made so far would leak.
NativePlaylist::NativePlaylist(const NativePlaylist& other)
    : m_valid(other.m_valid),
      m_mode(other.m_mode),
      m_loopCount(other.m_loopCount),
      m_currentGroup(other.m_currentGroup),
      m_currentElement(other.m_currentElement),
      m_loopsRemaining(other.m_loopsRemaining),
      m_previousGroup(other.m_previousGroup),
      m_previousElement(other.m_previousElement),
      m_previousLoopsRemaining(other.m_previousLoopsRemaining) {
    try {
        m_elements = other.m_elements;
        // With the room reserved up front, push_back need not allocate while the new clone has no
        // owner yet.
        m_groups.reserve(other.m_groups.size());
        for (const SegmentGroup* group : other.m_groups) {
            SegmentGroup* copy = group->Clone();
            if (!copy) {
                m_valid = false;
                return;
            }
            m_groups.push_back(copy);
        }
    } catch (const std::bad_alloc&) {
        m_valid = false;
    }
}

NativePlaylist::~NativePlaylist() {
    for (SegmentGroup* group : m_groups) delete group;
}

bool NativePlaylist::AddGroup(const GroupInfos& infos) {
    SegmentGroup* group = nullptr;
    if (infos.m_selectMode != 0) {
        group = new RandomGroup(infos);
    } else {
        group = new SequentialGroup(infos);
    }
    if (!group) {
        m_valid = false;
        return false;
    }
    try {
        m_groups.push_back(group);
    } catch (const std::bad_alloc&) {
        // The list did not take the group, so the destructor would not find it.
        delete group;
        m_valid = false;
    }
    // Returns the overall validity, so a playlist that failed earlier keeps reporting false even
    // when this group was added.
    return m_valid;
}

bool NativePlaylist::AddPlaylistElement(const PlaylistElementInfos& infos) {
    if (infos.m_group < 0 || infos.m_group >= GroupCount()) {
        m_valid = false;
        return false;
    }
    SegmentGroup* group = m_groups[static_cast<size_t>(infos.m_group)];
    bool random = group->IsRandom();
    // Keeps the sum of weights within INT_MAX without computing a sum that overflows: with a total
    // of INT_MAX - 5, a weight of 5 passes and 6 is refused. The negative test comes first, as
    // INT_MAX minus a negative weight would itself overflow.
    if (random && (infos.m_weight < 0 ||
                   static_cast<RandomGroup*>(group)->GetTotalWeight() > INT_MAX - infos.m_weight)) {
        m_valid = false;
        return false;
    }
    PlaylistElement element;
    element.m_segment = infos.m_segment;
    element.m_continue = 0;
    element.m_entryFlag = infos.m_entryFlag;
    element.m_playToEnd = infos.m_playToEnd;
    element.m_loopCount = infos.m_loopCount;
    // Appended before the index is checked, so a record may name itself: the third record can
    // refer to elements 0 to 2, but not to 3.
    try {
        m_elements.push_back(element);
    } catch (const std::bad_alloc&) {
        m_valid = false;
        return false;
    }
    // Groups name elements by their position in this list.
    if (infos.m_element < 0 || infos.m_element >= GetElementCount()) {
        m_valid = false;
        return false;
    }
    bool added = random ? static_cast<RandomGroup*>(group)->AddElement({infos.m_element, infos.m_weight})
                        : static_cast<SequentialGroup*>(group)->AddElement(infos.m_element);
    if (!added) m_valid = false;
    return m_valid;
}

const SegmentGroup* NativePlaylist::GetGroup(int index) const {
    return index >= 0 && index < GroupCount() ? m_groups[static_cast<size_t>(index)] : nullptr;
}

// Gives 0 even when there are no groups, so callers test for an empty list before using it as an
// index.
int NativePlaylist::CurrentGroup() const {
    return m_currentGroup >= 0 && m_currentGroup < GroupCount() ? m_currentGroup : 0;
}

// The pointer leads into m_elements and holds only as long as that list is not changed.
const PlaylistElement* NativePlaylist::Element(int index) {
    return index >= 0 && index < GetElementCount() ? &m_elements[static_cast<size_t>(index)] : nullptr;
}

// Moves the element history only for a valid index; when the playlist runs out, the last element
// played stays current.
const PlaylistElement* NativePlaylist::Take(int index) {
    const PlaylistElement* element = Element(index);
    if (!element) return nullptr;
    m_previousElement = m_currentElement;
    m_currentElement = index;
    return element;
}

void NativePlaylist::ResetGroups(int keepPlays) {
    for (SegmentGroup* group : m_groups) group->Reset(keepPlays);
}

const PlaylistElement* NativePlaylist::GetPlaylistElement() {
    if (m_loopsRemaining == 0 || m_groups.empty()) return nullptr;
    // Stored back because both pick methods index m_groups with it unchecked.
    m_currentGroup = CurrentGroup();
    return Take(m_mode == 0 ? NextFromCurrentGroup() : NextInTurn());
}

// Mode 0 stays with a group until it answers -1, then asks the following one; at most two groups
// are asked per call. With two groups and 2 loops left, exhausting group 1 goes back to group 0
// with 1 loop left. With 1 loop left the count reaches 0 and the playlist ends.
int NativePlaylist::NextFromCurrentGroup() {
    int element = m_groups[static_cast<size_t>(m_currentGroup)]->GetGroupElementPosition();
    if (element != -1) return element;
    m_previousGroup = m_currentGroup;
    if (++m_currentGroup >= GroupCount()) {
        m_currentGroup = 0;
        m_previousLoopsRemaining = m_loopsRemaining;
        m_loopsRemaining = CountDown(m_loopsRemaining);
        ResetGroups(1);
    }
    if (m_loopsRemaining == 0) return -1;
    return m_groups[static_cast<size_t>(m_currentGroup)]->GetGroupElementPosition();
}

// Each group asked is stepped past, so the next call starts with the one after it. With three
// groups and group 2 current, the order is 2, 0, 1.
int NativePlaylist::NextInTurn() {
    int count = GroupCount();
    for (int asked = 0; asked < count; ++asked) {
        int group = m_currentGroup;
        int element = m_groups[static_cast<size_t>(group)]->GetGroupElementPosition();
        m_previousGroup = group;
        m_currentGroup = (group + 1) % count;
        if (element >= 0) return element;
    }
    // Every group is exhausted: the next pass over the playlist.
    m_previousLoopsRemaining = m_loopsRemaining;
    m_loopsRemaining = CountDown(m_loopsRemaining);
    // Exhausted groups would answer -1 again, so they are reset before group 0 is asked for the
    // new pass.
    ResetGroups(1);
    m_previousGroup = m_currentGroup;
    m_currentGroup = 0;
    if (m_loopsRemaining == 0) return -1;
    int element = m_groups[0]->GetGroupElementPosition();
    // Group 0 has had its turn; the remainder keeps the index at 0 when it is the only group.
    m_currentGroup = 1 % count;
    return element;
}

const PlaylistElement* NativePlaylist::GetPlaylistElement(int index) {
    if (m_loopsRemaining == 0) return nullptr;
    return Element(index);
}

// Before the first pick this is element 0, and it still answers after the loops have run out.
const PlaylistElement* NativePlaylist::GetCurrentElement() { return Element(m_currentElement); }

const PlaylistElement* NativePlaylist::PeekAtNextElement() {
    if (m_loopsRemaining == 0 || m_groups.empty()) return nullptr;
    int current = CurrentGroup();
    return Element(m_mode == 0 ? PeekFromCurrentGroup(current) : PeekInTurn(current));
}

int NativePlaylist::PeekFromCurrentGroup(int current) {
    int element = m_groups[static_cast<size_t>(current)]->PeekAtNextGroupElement(GROUP_PEEK_NORMAL);
    if (element != -1) return element;
    int next = current + 1;
    if (next >= GroupCount()) {
        // Wrapping round would use up the last loop, so nothing follows.
        if (m_loopsRemaining == 1) return -1;
        next = 0;
    }
    // A real pick resets the groups when it wraps, which a peek must not do, so the group is asked
    // with GROUP_PEEK_IGNORE_COUNTS instead.
    return m_groups[static_cast<size_t>(next)]->PeekAtNextGroupElement(GROUP_PEEK_IGNORE_COUNTS);
}

int NativePlaylist::PeekInTurn(int current) {
    int count = GroupCount();
    for (int asked = 0; asked < count; ++asked) {
        // Walks the groups in the same order as NextInTurn, but with a local offset in place of
        // m_currentGroup.
        int element = m_groups[static_cast<size_t>((current + asked) % count)]->PeekAtNextGroupElement(GROUP_PEEK_NORMAL);
        if (element >= 0) return element;
    }
    if (m_loopsRemaining == 1) return -1;
    return m_groups[0]->PeekAtNextGroupElement(GROUP_PEEK_NORMAL);
}

// Passes 0 to the groups, unlike the 1 used between two passes of the same playback.
void NativePlaylist::Reset() {
    m_previousGroup = m_currentGroup;
    m_currentGroup = 0;
    m_previousElement = m_currentElement;
    m_currentElement = 0;
    m_loopsRemaining = m_loopCount;
    m_previousLoopsRemaining = m_loopCount;
    ResetGroups(0);
}

// One level of history is kept here, so a second call finds the same saved values. The range check
// matters after a state was taken from a playlist with more groups.
void NativePlaylist::SetToPreviousState() {
    if (m_previousGroup >= 0 && m_previousGroup < GroupCount()) {
        m_groups[static_cast<size_t>(m_previousGroup)]->SetToPreviousState();
    }
    m_currentGroup = m_previousGroup;
    m_currentElement = m_previousElement;
    m_loopsRemaining = m_previousLoopsRemaining;
}

void NativePlaylist::GetState(PlaylistState* state) const {
    state->m_currentGroup = m_currentGroup;
    state->m_currentElement = m_currentElement;
    state->m_loopsRemaining = m_loopsRemaining;
    state->m_previousGroup = m_previousGroup;
    state->m_previousElement = m_previousElement;
    state->m_previousLoopsRemaining = m_previousLoopsRemaining;
    // Lends the live group list instead of copying it, so the state must be used while this
    // playlist exists.
    state->m_groups = &m_groups;
}

// Indices are taken unchecked; CurrentGroup and Element deal with those out of range when they are
// used. Without a group list, only the counters change.
void NativePlaylist::SetState(const PlaylistState* state) {
    m_currentGroup = state->m_currentGroup;
    m_currentElement = state->m_currentElement;
    m_loopsRemaining = state->m_loopsRemaining;
    m_previousGroup = state->m_previousGroup;
    m_previousElement = state->m_previousElement;
    m_previousLoopsRemaining = state->m_previousLoopsRemaining;
    if (!state->m_groups) return;
    const SegmentGroups& source = *state->m_groups;
    for (size_t i = 0; i < source.size() && i < m_groups.size(); ++i) {
        // Equal kinds make the casts below valid; a group of another kind, or one without a
        // counterpart, keeps its own state.
        if (source[i]->IsRandom() != m_groups[i]->IsRandom()) continue;
        if (source[i]->IsRandom()) {
            RandomGroupState groupState;
            static_cast<const RandomGroup*>(source[i])->GetState(&groupState);
            static_cast<RandomGroup*>(m_groups[i])->SetState(&groupState);
        } else {
            SequentialGroupState groupState;
            static_cast<const SequentialGroup*>(source[i])->GetState(&groupState);
            static_cast<SequentialGroup*>(m_groups[i])->SetState(&groupState);
        }
    }
}

// Also takes mode, loop count and validity, but not the elements. The groups are matched by
// position with no check of their kind, so the other playlist must have the same groups in the
// same order.
void NativePlaylist::SetState(const NativePlaylist& other) {
    m_valid = other.m_valid;
    m_mode = other.m_mode;
    m_loopCount = other.m_loopCount;
    m_currentGroup = other.m_currentGroup;
    m_currentElement = other.m_currentElement;
    m_loopsRemaining = other.m_loopsRemaining;
    m_previousGroup = other.m_previousGroup;
    m_previousElement = other.m_previousElement;
    m_previousLoopsRemaining = other.m_previousLoopsRemaining;
    for (size_t i = 0; i < other.m_groups.size() && i < m_groups.size(); ++i) m_groups[i]->SetState(*other.m_groups[i]);
}

}  // namespace zun
