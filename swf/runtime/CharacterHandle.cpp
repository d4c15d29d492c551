/*
 * Binds a handle to a display object and forwards calls to that object while it lives. Each
 * forwarding method resolves the weak reference once into a local pointer, tests it, and answers
 * with a neutral value when nothing is there. Operations meant for one kind of object check its
 * type id before they cast or act. Binding from a pointer derives the owner from the object's
 * player, whereas copying takes over the owner already recorded.
 */
#include "swf/runtime/CharacterHandle.h"

#include "swf/core/Character.h"
#include "swf/core/String.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

CharacterHandle::CharacterHandle(Character* object) { operator=(object); }

CharacterHandle& CharacterHandle::operator=(Character* object) {
    // A dead handle given null also ends here, since both sides are null, and keeps the owner it
    // had.
    if (object == getCharacter()) return *this;
    if (!object) {
        m_owner = nullptr;
        m_object = nullptr;
        return *this;
    }
    Player* player = object->getPlayer();
    m_owner = player ? player->getRenderFX() : nullptr;
    m_object = object;
    return *this;
}

CharacterHandle& CharacterHandle::operator=(const CharacterHandle& other) {
    if (&other == this) return *this;
    m_owner = other.m_owner;
    // Resolved through getCharacter so that an object already destroyed arrives as null, while the
    // owner is still taken over.
    m_object = other.getCharacter();
    return *this;
}

void CharacterHandle::preloadGlyphs() const {
    Character* object = getCharacter();
    if (object && object->is(AS_EDIT_TEXT)) static_cast<EditTextCharacter*>(object)->preloadGlyphs();
}

bool CharacterHandle::isEnabled() const {
    Character* object = getCharacter();
    return object && object->isEnabled();
}

bool CharacterHandle::gotoAndPlay(const char* label) {
    Character* object = getCharacter();
    if (!object || !label || !object->is(AS_SPRITE)) return false;
    // The jump comes first and the play state changes only if it succeeds, so an unknown label
    // leaves a stopped clip stopped.
    if (!object->gotoLabeledFrame(StringI(label))) return false;
    object->setPlayState(Character::PLAY);
    return true;
}

bool CharacterHandle::isVisible() const {
    Character* object = getCharacter();
    return object && object->isVisible();
}

bool CharacterHandle::isPlaying() const {
    Character* object = getCharacter();
    return object && object->is(AS_SPRITE) && object->getPlayState() == Character::PLAY;
}

void CharacterHandle::setVisible(bool visible) {
    if (Character* object = getCharacter()) object->setVisible(visible);
}

void CharacterHandle::setEnabled(bool enabled) {
    Character* object = getCharacter();
    if (object && object->is(AS_SPRITE)) static_cast<SpriteInstance*>(object)->setEnabled(enabled);
}

CharacterHandle CharacterHandle::getParent() const {
    Character* object = getCharacter();
    // The new handle takes its owner from the parent's player, not from this handle; a null parent
    // gives an empty handle.
    return CharacterHandle(object ? object->getParent() : nullptr);
}

ASValue CharacterHandle::invokeMethod(const char* name, const ASValue* args, int count) {
    Character* object = getCharacter();
    if (!object || !name) return ASValue();
    return object->invokeMethod(name, args, count);
}

}  // namespace swf
