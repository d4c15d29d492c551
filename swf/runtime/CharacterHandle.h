#pragma once
// A handle on a display object that the player façade does not own (its context object,
// the focused, pressed and hovered objects): the façade of the object's player when the
// handle was bound, and a weak reference to the object. A handle never keeps its object
// alive and never dangles: once the object is destroyed it reads as empty. It follows
// nothing after binding: an object replaced by another (a movie loaded in its place) is
// still named while it lives. Handles are plain values, copied freely.

#include "swf/core/ASValue.h"
#include "swf/core/WeakPtr.h"

namespace swf {

class Character;
class RenderFX;

class CharacterHandle {
public:
    CharacterHandle() = default;
    CharacterHandle(Character* object);
    // Owner and reference as they are, dead or alive.
    CharacterHandle(const CharacterHandle& other) = default;
    ~CharacterHandle() = default;

    // Nothing when the handle already resolves to the object (the owner recorded at the
    // first binding stays); otherwise binds to it with its player's façade as owner (none
    // when that player is gone). Null empties the handle.
    CharacterHandle& operator=(Character* object);
    // Takes the other's owner and the object it resolves to now, so a dead reference is
    // not copied.
    CharacterHandle& operator=(const CharacterHandle& other);

    // The object while it lives; a dead reference is dropped and null returned.
    Character* getCharacter() const { return m_object.get_ptr(); }
    bool isValid() const { return getCharacter() != nullptr; }
    RenderFX* getOwner() const { return m_owner; }

    // Both resolve to the same object; two empty or dead handles are equal.
    bool operator==(const CharacterHandle& other) const { return getCharacter() == other.getCharacter(); }
    bool operator!=(const CharacterHandle& other) const { return !(*this == other); }
    // The handle resolves to exactly that pointer (a dead handle equals null).
    bool operator==(const Character* object) const { return getCharacter() == object; }
    bool operator!=(const Character* object) const { return !(*this == object); }

    // The object's own answer (a movie clip asks its live ancestors too); false when empty.
    bool isEnabled() const;
    // A text field renders the glyphs of its text into the glyph atlas; anything else does
    // nothing.
    void preloadGlyphs() const;
    // For a movie clip that has the label: jumps there, plays, and answers true. Anything
    // else (no such label, not a clip, an empty handle) answers false and changes nothing.
    bool gotoAndPlay(const char* label);
    // False when empty.
    bool isVisible() const;
    // A movie clip that plays; false for anything else.
    bool isPlaying() const;
    // Nothing when empty; setEnabled acts on movie clips only.
    void setVisible(bool visible);
    void setEnabled(bool enabled);
    // The object's live parent (an empty handle for none).
    CharacterHandle getParent() const;
    // Calls the object's script method with the arguments; undefined when empty.
    ASValue invokeMethod(const char* name, const ASValue* args, int count);

private:
    RenderFX* m_owner = nullptr;
    weak_ptr<Character> m_object;
};

}  // namespace swf
