#pragma once
// The children of a container display object, sorted by depth: the drawing order (lowest
// depth first) and, from the top, the picking order. Several children may share a depth;
// a new one goes before those already there. The list holds a strong reference on each
// child; it does not set a child's parent link (the child is made with its parent) but
// clears it on removal.
//
// Every removal runs one protocol: the child's kill-focus and unload events, its parent's
// member of its name cleared, the "removed" event in ActionScript 3 movies, and the child
// handed to the collector when nothing else holds it. Scripts run by those events may
// change the list; the removal finds the child again afterwards.
//
// Scripts may reorder children by index (moveToIndex, swap_characters) without changing
// their depths; the list then no longer runs in depth order and every lookup by depth
// scans it instead of searching it.
//
// Depths are those the children store, 0 to 65535: a negative depth wraps into that range
// (-1 is 65535, the top), a depth above it is taken by no child and a placement there is
// refused.
//
// The name index holds, for every name of a child without regard to case, the first
// such child in list order and how many there are; insertions, removals, renames (the
// list holds each child's holder link) and reorderings keep it up to date.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Hash.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/StringHashFunctors.h"

namespace swf {

class Character;
class CxForm;
class Matrix;
class String;
class StringI;
struct Effect;

struct DisplayObjectInfo {
    smart_ptr<Character> m_character;

    // By depth: -1, 0 or 1.
    static int compare(const void* a, const void* b);
};

class DisplayList {
public:
    static constexpr int kHighestDepth = 65535;

    DisplayList() = default;
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;
    // Lets go of the children without events.
    ~DisplayList();

    // The depth a child stores for `depth`, or -1 for one above kHighestDepth.
    static int storedDepth(int depth);
    // Whether a child may be placed at the depth; the first refusal in the life of the
    // placer's player is logged with the child's name.
    static bool acceptsDepth(int depth, const Character* placer, const String& name);

    int size() const { return m_entries.size(); }
    Character* getCharacter(int index) const { return m_entries[index].m_character.get_ptr(); }

    // The insertion point of a new child at `depth`: the first index whose depth is not
    // below it; in a reordered list, just above the last child below that depth.
    int find_display_index(int depth) const;
    // The index of the first child at exactly `depth`, else -1.
    int get_display_index(int depth) const;
    Character* getCharacterAtDepth(int depth) const;
    int getIndexOf(const Character* character) const;
    // The first child in list order with exactly this name.
    Character* getCharacterByName(const String& name) const;
    // Without regard to case, through the name index.
    Character* getCharacterByNameI(const StringI& name);
    // One more than the largest depth below the top one, never below 16384: nothing goes
    // above a child at kHighestDepth, so that one does not count.
    int getHighestDepth() const;

    // Placement: a null record stands for the identity. With replaceIfDepthIsOccupied the
    // child at exactly that depth is removed first. False (logged the first time) for a
    // depth above the top: nothing changes then.
    bool addDisplayObject(Character* character, int depth, bool replaceIfDepthIsOccupied, const CxForm* cxform,
                          const Matrix* matrix, const Effect* effect, float ratio, uint16_t clipDepth);
    // Places the child above all the others, at getHighestDepth; when a child stands
    // there already (every depth up to the top is taken) the new one joins it, last.
    void addOnTop(Character* character, const CxForm* cxform, const Matrix* matrix, const Effect* effect,
                  float ratio);
    // A null record keeps the child's; the clip depth is not changed by a move.
    void moveDisplayObject(int depth, const CxForm* cxform, const Matrix* matrix, const Effect* effect, float ratio,
                           uint16_t clipDepth);
    // The new child takes the old one's place and, where a record is null, its record
    // (a copy of what the old one owned, the very record of what it shared).
    void replaceDisplayObject(Character* character, int depth, const CxForm* cxform, const Matrix* matrix,
                              const Effect* effect, float ratio, uint16_t clipDepth);
    // id -1: whatever is at the depth.
    void removeDisplayObject(int depth, int id);
    void removeDisplayObject(Character* character);
    // The removal protocol for one entry.
    void remove(int index);
    void clear();
    // Removes every child whose depth is not listed (all of them for an empty list).
    void clear_unaffected(array<int>& depthsToKeep);
    // Exchanges the positions of two children; their depths stay.
    void swap_characters(Character* a, Character* b);
    // False, and nothing changes, for a depth above the top or a child not in the list.
    bool change_character_depth(Character* character, int newDepth);
    // Takes the child out and puts it back at `index`, shifting the children between;
    // its depth stays. False for a child not in the list or an index outside it.
    bool moveToIndex(Character* character, int index);
    // Reorders the children by the comparison (true when a goes before b), keeping
    // children that compare equal in their order; their depths stay.
    void sortStable(bool (*before)(const Character* a, const Character* b));
    // Whether a reordering left the children out of depth order.
    bool isReordered() const { return m_reordered; }
    // A child of the list took a new name (Character::setName calls it).
    void renamed(Character* child, const String& oldName);

    // Draws the children with their clip-depth masks; the flags force every child to
    // recompute its world matrix or colour transform.
    void display(bool markWorldMatrices, bool markWorldColours);
    // Advances the children that need it; true when one still does afterwards.
    bool advance(float deltaSeconds);
    void construct();
    void dump(String& indent);

private:
    // The first child of a name and the number of children that have it.
    struct NamedChildren {
        Character* m_first;
        int m_count;
    };

    bool isBeingRemoved(const Character* character) const;
    int depthAt(int index) const;
    // The largest depth of a child; -1 for an empty list.
    int getHighestDepthInUse() const;
    // Rechecks the depth order after the entries moved.
    void recheckOrder();
    // The same, and the names of the moved children (of all of them without one) find their
    // first child again.
    void updateOrder(Character* moved = nullptr, Character* alsoMoved = nullptr);
    // The name index, entry by entry: a child that joined the list at `index` (-1: look it
    // up), one that left it, and the first child of a name looked for again when at least
    // `atLeast` children have it.
    void indexJoined(Character* child, int index);
    void indexLeft(Character* child, const String& name);
    void findFirstNamed(const String& name, int atLeast);
    void rebuildNameIndex();

    array<DisplayObjectInfo> m_entries;
    hash<StringI, NamedChildren, stringi_hash_functor> m_nameIndex;
    // The children whose removal runs now (their unload scripts may remove them again).
    array<Character*> m_removing;
    bool m_reordered = false;
};

}  // namespace swf
