/*
 * Keeps children in drawing order, normally sorted by depth, and places, moves, removes, draws and
 * advances them. Depth lookups use a binary search while the list is sorted and a linear scan
 * while m_reordered is set, so a change of order has to end in updateOrder or recheckOrder. A name
 * index that ignores case holds the first child of a name in list order and how many share it.
 * Scripts can run during a removal and change the list, so the child is held by a smart pointer
 * and its position is looked up again.
 */
#include "swf/core/DisplayList.h"

#include <algorithm>
#include <cstdio>

#include "swf/core/Character.h"
#include "swf/core/Log.h"
#include "swf/lib/ASEvent.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/vm/EventId.h"

namespace swf {

namespace {

bool isAS3(const Character* character) {
    Player* player = character->getPlayer();
    return player && player->isAS3();
}

// Both terms have to be 0: with a multiplier of 0 and an addition of 128, the child still draws
// with alpha 128.
bool isInvisibleByAlpha(const CxForm& cxform) {
    return cxform.m_[CxForm::ALPHA][CxForm::MULT] == 0 && cxform.m_[CxForm::ALPHA][CxForm::ADD] == 0;
}

void dispatchSharedEvent(Character* character, const char* type) {
    Player* player = character->getPlayer();
    if (!player) return;
    if (ASEvent* event = player->getAS3Engine().getEvent(String(type))) character->dispatchEvent(event);
}

}  // namespace

int DisplayObjectInfo::compare(const void* a, const void* b) {
    const int da = static_cast<const DisplayObjectInfo*>(a)->m_character->getDepth();
    const int db = static_cast<const DisplayObjectInfo*>(b)->m_character->getDepth();
    return da < db ? -1 : (da > db ? 1 : 0);
}

// A child can outlive the list, so its holder pointer is cleared here. A child whose holder is
// another list keeps that holder.
DisplayList::~DisplayList() {
    m_nameIndex.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        Character* child = m_entries[i].m_character.get_ptr();
        if (child->getHolder() == this) child->setHolder(nullptr);
    }
    m_entries.resize(0);
}

// A depth above the limit gives -1, which callers treat as refused. A negative depth is masked
// instead, so it lands in the valid range: -1 becomes kHighestDepth.
int DisplayList::storedDepth(int depth) {
    if (depth > kHighestDepth) return -1;
    return depth & kHighestDepth;
}

// The depth is refused whether or not a message is logged. The message needs a live player whose
// limits report this as the first refusal.
bool DisplayList::acceptsDepth(int depth, const Character* placer, const String& name) {
    if (storedDepth(depth) >= 0) return true;
    Player* player = placer ? placer->getPlayer() : nullptr;
    if (player && player->getLimits().firstRefusal(PlayerLimits::REFUSED_DEPTH))
        logError("error: depth %d is above the highest depth %d; '%s' not placed\n", depth, kHighestDepth,
                 name.c_str());
    return false;
}

int DisplayList::depthAt(int index) const { return m_entries[index].m_character->getDepth(); }

// Gives the position where a child of this depth is inserted: in a sorted list, before the first
// child whose depth is not lower. Among depths 1, 3, 3, 7 a depth of 3 gives index 1, so a
// newcomer goes below the children already at its depth. A refused depth gives the end of the
// list.
int DisplayList::find_display_index(int depth) const {
    depth = storedDepth(depth);
    if (depth < 0) return m_entries.size();
    if (m_reordered) {
        // Out of order, the place just above the topmost child of lower depth is taken: among
        // depths 5, 2, 7, 4 a depth of 3 gives index 2.
        for (int i = m_entries.size() - 1; i >= 0; --i) {
            if (depthAt(i) < depth) return i + 1;
        }
        return 0;
    }
    int low = 0;
    int high = m_entries.size();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (depthAt(middle) < depth)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int DisplayList::get_display_index(int depth) const {
    depth = storedDepth(depth);
    if (depth < 0) return -1;
    if (m_reordered) {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (depthAt(i) == depth) return i;
        }
        return -1;
    }
    const int index = find_display_index(depth);
    // The search gives an insertion position, which may be the end of the list or a child of
    // greater depth, so the depth is compared once more.
    if (index >= m_entries.size() || depthAt(index) != depth) return -1;
    return index;
}

Character* DisplayList::getCharacterAtDepth(int depth) const {
    const int index = get_display_index(depth);
    return index < 0 ? nullptr : m_entries[index].m_character.get_ptr();
}

int DisplayList::getIndexOf(const Character* character) const {
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].m_character.get_ptr() == character) return i;
    }
    return -1;
}

Character* DisplayList::getCharacterByName(const String& name) const {
    for (int i = 0; i < m_entries.size(); ++i) {
        Character* child = m_entries[i].m_character.get_ptr();
        if (child->getName() == name) return child;
    }
    return nullptr;
}

Character* DisplayList::getCharacterByNameI(const StringI& name) {
    // Unnamed children are not indexed, so an empty name finds nothing.
    if (name.length() == 0) return nullptr;
    NamedChildren named;
    return m_nameIndex.get(name, &named) ? named.m_first : nullptr;
}

// index is the child's position, or -1 when the caller does not know it, as after a rename. The
// child is counted under its name and becomes m_first only if it stands before the present one.
void DisplayList::indexJoined(Character* child, int index) {
    const String& name = child->getName();
    if (name.length() == 0) return;
    const StringI key(name);
    auto found = m_nameIndex.find(key);
    if (found == m_nameIndex.end()) {
        m_nameIndex.add(key, NamedChildren{child, 1});
        return;
    }
    NamedChildren& named = found->second;
    ++named.m_count;
    // In depth order the depths tell, and a child that joins goes before the others of its
    // depth; otherwise (or while a removal has a child standing at depth 0) the positions.
    if (!m_reordered && m_removing.size() == 0) {
        const int depth = child->getDepth();
        const int firstDepth = named.m_first->getDepth();
        // Equal depths without a known position cannot tell which child stands first; that case
        // goes on to the search by position below.
        if (depth != firstDepth || index >= 0) {
            if (depth <= firstDepth) named.m_first = child;
            return;
        }
    }
    if (index < 0) index = getIndexOf(child);
    if (index < getIndexOf(named.m_first)) named.m_first = child;
}

// The name is passed in because a renamed child already carries its new one. Call this after the
// child has left the entries or changed its name; otherwise findFirstNamed could pick the same
// child again.
void DisplayList::indexLeft(Character* child, const String& name) {
    if (name.length() == 0) return;
    auto found = m_nameIndex.find(StringI(name));
    if (found == m_nameIndex.end()) return;
    NamedChildren& named = found->second;
    if (--named.m_count <= 0) {
        m_nameIndex.erase(found);
        return;
    }
    if (named.m_first == child) findFirstNamed(name, 1);
}

// atLeast is the smallest count worth a scan. indexLeft passes 1, because the first child has just
// gone and whichever remains must take its place.
void DisplayList::findFirstNamed(const String& name, int atLeast) {
    if (name.length() == 0) return;
    auto found = m_nameIndex.find(StringI(name));
    if (found == m_nameIndex.end() || found->second.m_count < atLeast) return;
    for (int i = 0; i < m_entries.size(); ++i) {
        Character* child = m_entries[i].m_character.get_ptr();
        // Case is ignored here to match the StringI keys; an exact comparison could miss a child
        // that was counted under the same key.
        if (String::stricmp(child->getName().c_str(), name.c_str()) == 0) {
            found->second.m_first = child;
            return;
        }
    }
}

// Walking in list order makes the first child met under a name its m_first; later ones only raise
// the count.
void DisplayList::rebuildNameIndex() {
    m_nameIndex.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        Character* child = m_entries[i].m_character.get_ptr();
        const String& name = child->getName();
        if (name.length() == 0) continue;
        const StringI key(name);
        auto found = m_nameIndex.find(key);
        if (found == m_nameIndex.end())
            m_nameIndex.add(key, NamedChildren{child, 1});
        else
            ++found->second.m_count;
    }
}

void DisplayList::renamed(Character* child, const String& oldName) {
    indexLeft(child, oldName);
    indexJoined(child, -1);
}

int DisplayList::getHighestDepthInUse() const {
    int highest = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (depthAt(i) > highest) highest = depthAt(i);
    }
    return highest;
}

// Gives a depth above the children, and at least 16384: children at 5 and 20000 give 20001. A
// child at kHighestDepth is passed over, since one more than that would be refused. The result can
// therefore be kHighestDepth itself while a child stands there, which addOnTop handles.
int DisplayList::getHighestDepth() const {
    int highest = 16383;
    for (int i = 0; i < m_entries.size(); ++i) {
        const int depth = depthAt(i);
        if (depth < kHighestDepth && depth > highest) highest = depth;
    }
    return highest + 1;
}

// The old occupant goes first, then the placement values are set, and only then is the child
// inserted, given its holder and indexed. Without replaceIfDepthIsOccupied several children can
// share one depth. The result is false only for a null character or a refused depth.
bool DisplayList::addDisplayObject(Character* character, int depth, bool replaceIfDepthIsOccupied,
                                   const CxForm* cxform, const Matrix* matrix, const Effect* effect, float ratio,
                                   uint16_t clipDepth) {
    if (!character || !acceptsDepth(depth, character, character->getName())) return false;
    depth = storedDepth(depth);
    // Keeps the character alive while the unload scripts of a replaced child run.
    smart_ptr<Character> hold(character);
    int replacedIndex = -1;
    if (replaceIfDepthIsOccupied) {
        replacedIndex = get_display_index(depth);
        if (replacedIndex >= 0) remove(replacedIndex);
    }

    character->setDepth(depth);
    character->setCxFormPointer(cxform);
    character->setMatrixPointer(matrix);
    character->setEffectPointer(effect);
    character->setRatio(ratio);
    character->setClipDepth(clipDepth);

    // Found again: the unload scripts of a replaced child may have changed the list. Out
    // of depth order, a replacement takes the place of the child it replaced.
    DisplayObjectInfo info;
    info.m_character = character;
    int index = find_display_index(depth);
    if (m_reordered && replacedIndex >= 0 && replacedIndex <= m_entries.size()) index = replacedIndex;
    m_entries.insert(index, info);
    character->setHolder(this);
    indexJoined(character, index);

    if (isAS3(character)) {
        if (Character* parent = character->getParent()) {
            const int slot = parent->getMemberIndex(character->getName());
            // A parent that has a member of the child's name gets the child stored in it; remove
            // empties the same member again.
            if (slot >= 0) parent->setMemberAt(slot, character->getName(), ASValue(static_cast<ASObject*>(character)));
        }
        dispatchSharedEvent(character, "added");
    } else {
        // Runs after the insertion, so what the frame executes finds the child in the list and in
        // the name index.
        character->executeFrameTags(0, false);
    }
    return true;
}

void DisplayList::addOnTop(Character* character, const CxForm* cxform, const Matrix* matrix, const Effect* effect,
                           float ratio) {
    if (!character) return;
    const int depth = getHighestDepth();
    // When the depth is taken, the new child shares it instead of replacing the occupant. The
    // insertion would leave it below that occupant, so it is moved to the end afterwards.
    const bool taken = get_display_index(depth) >= 0;
    smart_ptr<Character> hold(character);
    addDisplayObject(character, depth, !taken, cxform, matrix, effect, ratio, 0);
    if (taken) moveToIndex(character, m_entries.size() - 1);
}

void DisplayList::moveDisplayObject(int depth, const CxForm* cxform, const Matrix* matrix, const Effect* effect,
                                    float ratio, uint16_t) {
    if (m_entries.size() == 0) {
        logError("error: moveDisplayObject() -- no objects on display list\n");
        return;
    }
    const int index = get_display_index(depth);
    if (index < 0) {
        // Silent when every child lies below the depth.
        if (depth < getHighestDepthInUse()) logError("error: moveDisplayObject() -- no object at depth %d\n", depth);
        return;
    }
    Character* character = m_entries[index].m_character.get_ptr();
    // A child that refuses animation moves ignores the whole call, the ratio included.
    if (!character->getAcceptAnimMoves()) return;
    // A null pointer leaves that property as it is, while the ratio is written on each accepted
    // move.
    if (cxform) character->setCxFormPointer(cxform);
    if (matrix) character->setMatrixPointer(matrix);
    if (effect) character->setEffectPointer(effect);
    character->setRatio(ratio);
}

void DisplayList::replaceDisplayObject(Character* character, int depth, const CxForm* cxform, const Matrix* matrix,
                                       const Effect* effect, float ratio, uint16_t clipDepth) {
    if (!character) return;
    int index = get_display_index(depth);
    if (index < 0) index = find_display_index(depth);
    if (index >= m_entries.size()) {
        addDisplayObject(character, depth, true, cxform, matrix, effect, ratio, clipDepth);
        return;
    }

    // The old child's state is taken before addDisplayObject, whose removal runs unload scripts
    // that could change it. The reference keeps the old child alive meanwhile.
    smart_ptr<Character> old(m_entries[index].m_character.get_ptr());
    const Matrix oldMatrix = old->getMatrix();
    const CxForm oldCxForm = old->getCxForm();
    const Effect oldEffect = old->getEffect();
    const Matrix* oldMatrixPointer = old->getMatrixPointer();
    const CxForm* oldCxFormPointer = old->getCxFormPointer();
    const Effect* oldEffectPointer = old->getEffectPointer();
    const bool ownMatrix = old->ownsMatrix();
    const bool ownCxForm = old->ownsCxForm();
    const bool ownEffect = old->ownsEffect();

    addDisplayObject(character, depth, true, cxform, matrix, effect, ratio, clipDepth);

    // What the caller left null is taken over from the old child. A value the old child owned is
    // handed on as a copy, because its storage belongs to that child; one it merely pointed to is
    // handed on as the same pointer.
    if (!cxform) {
        if (ownCxForm)
            character->setCxForm(oldCxForm);
        else
            character->setCxFormPointer(oldCxFormPointer);
    }
    if (!matrix) {
        if (ownMatrix)
            character->setMatrix(oldMatrix);
        else
            character->setMatrixPointer(oldMatrixPointer);
    }
    if (!effect) {
        if (ownEffect)
            character->setEffect(oldEffect);
        else
            character->setEffectPointer(oldEffectPointer);
    }
}

bool DisplayList::isBeingRemoved(const Character* character) const {
    for (int i = 0; i < m_removing.size(); ++i) {
        if (m_removing[i] == character) return true;
    }
    return false;
}

// Runs the unload events while the child is still in the list, then drops the entry, repairs the
// name index and the order, and detaches the parent. An index outside the list does nothing.
void DisplayList::remove(int index) {
    if (index < 0 || index >= m_entries.size()) return;
    smart_ptr<Character> character(m_entries[index].m_character.get_ptr());
    // An unload script that removes its own clip again: the removal already under way
    // finishes the job.
    if (isBeingRemoved(character.get_ptr())) return;
    // The raw pointer stays valid because the smart pointer above holds the child until this call
    // returns.
    m_removing.push_back(character.get_ptr());

    if (!isAS3(character.get_ptr())) character->clearDisplayObjects();
    character->onEvent(EventId(EventId::KILL_FOCUS));
    character->onEvent(EventId(EventId::UNLOAD));
    character->setDepth(0);

    if (Character* parent = character->getParent()) {
        const int slot = parent->getMemberIndex(character->getName());
        if (slot >= 0) parent->setMemberAt(slot, character->getName(), ASValue());
    }

    // Removals started by the scripts have finished by now and taken their own marks off, so the
    // last mark belongs to this call.
    m_removing.remove(m_removing.size() - 1);
    // The scripts above may have moved or removed entries: the child is looked up again.
    const int current = getIndexOf(character.get_ptr());
    if (current < 0) return;
    m_entries.remove(current);
    if (character->getHolder() == this) {
        character->setHolder(nullptr);
        indexLeft(character.get_ptr(), character->getName());
    } else {
        // Held by another list as well, whose renames this one did not hear of.
        rebuildNameIndex();
    }
    // Rechecked: the scripts ran while the child stood at depth 0 in the list.
    recheckOrder();
    character->setParent(nullptr);

    if (isAS3(character.get_ptr())) dispatchSharedEvent(character.get_ptr(), "removed");
    if (character->getRefCount() <= 2) Player::unregisterObject(character.get_ptr());
}

// An id of -1 removes the first child found at the depth. Any other id removes the first child
// there that has it, and logs an error if none does.
void DisplayList::removeDisplayObject(int depth, int id) {
    const int first = get_display_index(depth);
    if (first < 0) return;
    depth = storedDepth(depth);
    if (id == -1) {
        remove(first);
        return;
    }
    // Children can share a depth, so the scan goes on from the first: among sorted depths 1, 3, 3,
    // 7 a depth of 3 tries indexes 1 and 2 and stops at 3.
    for (int i = first; i < m_entries.size(); ++i) {
        if (depthAt(i) != depth) {
            // Sorted, the children at one depth stand together.
            if (!m_reordered) break;
            continue;
        }
        if (m_entries[i].m_character->getId() == id) {
            remove(i);
            return;
        }
    }
    logError("removeDisplayObject: no character at depth %d with id %d\n", depth, id);
}

void DisplayList::removeDisplayObject(Character* character) {
    const int index = getIndexOf(character);
    if (index >= 0) remove(index);
}

void DisplayList::clear() {
    int index = 0;
    while (index < m_entries.size()) {
        // remove returns at once for a child whose removal is under way, so without this step the
        // loop would not end. After a real removal the index stays, as the next child moves into
        // its place.
        if (isBeingRemoved(m_entries[index].m_character.get_ptr())) {
            ++index;
            continue;
        }
        remove(index);
    }
}

// Removes the children whose depth is not listed: with depths 1, 4, 9 and a list of 4, the
// children at 1 and 9 go. The listed depths are compared as they stand, so a negative one matches
// nothing unless it was masked first.
void DisplayList::clear_unaffected(array<int>& depthsToKeep) {
    int index = 0;
    while (index < m_entries.size()) {
        Character* child = m_entries[index].m_character.get_ptr();
        bool keep = isBeingRemoved(child);
        for (int k = 0; k < depthsToKeep.size() && !keep; ++k) keep = depthsToKeep[k] == child->getDepth();
        if (keep) {
            ++index;
            continue;
        }
        remove(index);
    }
}

// Exchanges the two positions but leaves each child its own depth. Swapping depths 2 and 5 makes
// the list read 5, 2, and updateOrder then marks it as reordered.
void DisplayList::swap_characters(Character* a, Character* b) {
    if (a == b) return;
    const int ia = getIndexOf(a);
    const int ib = getIndexOf(b);
    if (ia < 0 || ib < 0) return;
    // Overwriting a's entry could drop the last reference to it before it is stored again.
    smart_ptr<Character> first(a);
    m_entries[ia].m_character = b;
    m_entries[ib].m_character = first.get_ptr();
    updateOrder(a, b);
}

bool DisplayList::change_character_depth(Character* character, int newDepth) {
    const int index = getIndexOf(character);
    newDepth = storedDepth(newDepth);
    if (index < 0 || newDepth < 0) return false;
    DisplayObjectInfo info = m_entries[index];
    m_entries.remove(index);
    // The depth changes while the entry is out of the list. Changed in place, it could break the
    // sorted order that the search for the new position relies on.
    character->setDepth(newDepth);
    m_entries.insert(find_display_index(newDepth), info);
    updateOrder(character);
    return true;
}

// index is the position the child has after the move: moving A to 2 in A, B, C gives B, C, A. The
// depth stays, so the list may no longer be sorted by depth.
bool DisplayList::moveToIndex(Character* character, int index) {
    const int from = getIndexOf(character);
    if (from < 0 || index < 0 || index >= m_entries.size()) return false;
    if (from == index) return true;
    DisplayObjectInfo info = m_entries[from];
    m_entries.remove(from);
    m_entries.insert(index, info);
    updateOrder(character);
    return true;
}

// before has to be a strict weak ordering, as std::stable_sort requires. Children it ranks equal
// keep their relative order.
void DisplayList::sortStable(bool (*before)(const Character* a, const Character* b)) {
    if (!before || m_entries.size() < 2) return;
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [before](const DisplayObjectInfo& a, const DisplayObjectInfo& b) {
                         return before(a.m_character.get_ptr(), b.m_character.get_ptr());
                     });
    updateOrder();
}

// Equal neighbours count as sorted, so 1, 3, 3 passes and 3, 1 does not. The flag can also fall
// back to false, for example once the one misplaced child is gone, and binary searches resume.
void DisplayList::recheckOrder() {
    m_reordered = false;
    for (int i = 1; i < m_entries.size() && !m_reordered; ++i) m_reordered = depthAt(i - 1) > depthAt(i);
}

// Without a moved child, as after a sort, the whole index is rebuilt. With one or two, the other
// children kept their relative order, so only the names of the moved ones need a check.
void DisplayList::updateOrder(Character* moved, Character* alsoMoved) {
    recheckOrder();
    if (!moved) {
        rebuildNameIndex();
        return;
    }
    // A name only one child has keeps its first.
    findFirstNamed(moved->getName(), 2);
    if (alsoMoved) findFirstNamed(alsoMoved->getName(), 2);
}

// Draws from the first entry to the last. A child with a nonzero clip depth is drawn as a mask for
// those after it up to that depth: a mask with clip depth 5 covers children at depths 3 to 5 and
// is switched off before one at 7.
void DisplayList::display(bool markWorldMatrices, bool markWorldColours) {
    RenderHandler* handler = getRenderHandler();
    bool maskActive = false;
    int maskDepth = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        smart_ptr<Character> child(m_entries[i].m_character.get_ptr());
        // Marked before the visibility test, so a hidden child does not keep an outdated world
        // matrix or colour for when it is shown.
        if (markWorldMatrices) child->setWorldMatrixStale();
        if (markWorldColours) child->setWorldCxFormStale();
        if (!child->isVisible() || isInvisibleByAlpha(child->getCxForm())) continue;

        if (maskActive && child->getDepth() > maskDepth) {
            if (handler) handler->disableMask();
            maskActive = false;
        }
        const int clipDepth = child->getClipDepth();
        int savedBlendMode = 0;
        if (clipDepth != 0) {
            Player* player = child->getPlayer();
            // Noted before the mask is drawn so that it can be set again afterwards; 0 means there
            // is nothing to restore.
            if (player && player->getBlendModes().size() > 0) savedBlendMode = player->getBlendModes().back();
            if (handler) handler->beginSubmitMask();
        }
        child->display();
        if (clipDepth != 0) {
            if (handler) handler->endSubmitMask();
            maskActive = true;
            maskDepth = clipDepth;
            if (savedBlendMode != 0 && handler) handler->setBlendMode(savedBlendMode);
        }
    }
    // A mask that reaches past the last child must end here, or it would also cut what is drawn
    // after this list.
    if (maskActive && handler) handler->disableMask();
}

// Works on a snapshot of the children: one added during the pass waits for the next, and one
// removed stays alive on the stack until its turn is over. The result tells whether some child
// that was advanced still needs it.
bool DisplayList::advance(float deltaSeconds) {
    const int count = m_entries.size();
    if (count == 0) return false;
    Player* player = m_entries[0].m_character->getPlayer();
    array<smart_ptr<Character>> ownStack;
    array<smart_ptr<Character>>& stack = player ? player->getAdvanceStack() : ownStack;
    // Pushed from last to first, so the first child in the list is on top and advances first.
    for (int i = count - 1; i >= 0; --i) stack.push_back(m_entries[i].m_character);

    bool stillNeeded = false;
    for (int n = 0; n < count; ++n) {
        // A copy: nested advances push onto the same stack and may move its buffer.
        smart_ptr<Character> top(stack.back());
        // Asked just before the call, since an earlier child's advance may have changed the
        // answer.
        if (top && top->needsAdvance()) {
            top->advance(deltaSeconds);
            stillNeeded = stillNeeded || top->needsAdvance();
        }
        // The pop comes after the call. A nested pass pushes above this entry and takes off as
        // many as it pushed, so the top is this child again.
        stack.resize(stack.size() - 1);
    }
    return stillNeeded;
}

// Uses the same shared stack and snapshot as advance, so a child placed by a constructor is not
// constructed by this pass.
void DisplayList::construct() {
    const int count = m_entries.size();
    if (count == 0) return;
    Player* player = m_entries[0].m_character->getPlayer();
    array<smart_ptr<Character>> ownStack;
    array<smart_ptr<Character>>& stack = player ? player->getAdvanceStack() : ownStack;
    for (int i = count - 1; i >= 0; --i) stack.push_back(m_entries[i].m_character);
    for (int n = 0; n < count; ++n) {
        smart_ptr<Character> top(stack.back());
        if (top) top->construct();
        stack.resize(stack.size() - 1);
    }
}

void DisplayList::dump(String& indent) {
    indent += "  ";
    // pad points into indent, so the string must not change before the last line is printed. The
    // two added spaces come off at the end for the caller.
    const char* pad = indent.c_str();
    std::printf("%s*** displaylist ***\n", pad);
    for (int i = 0; i < m_entries.size(); ++i) {
        const String& name = m_entries[i].m_character->getName();
        if (name.length() > 0)
            std::printf("%s%s\n", pad, name.c_str());
        else
            std::printf("%s<noname>\n", pad);
    }
    indent.resize(indent.length() - 2);
}

}  // namespace swf
