#include "swf/runtime/CharacterHandle.h"

#include "swf/core/Character.h"
#include "swf/core/String.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"

namespace swf {

CharacterHandle::CharacterHandle(Character* object) { operator=(object); }

CharacterHandle& CharacterHandle::operator=(Character* object) {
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
    m_object = other.getCharacter();
    return *this;
}

bool CharacterHandle::isEnabled() const {
    Character* object = getCharacter();
    return object && object->isEnabled();
}

bool CharacterHandle::gotoAndPlay(const char* label) {
    Character* object = getCharacter();
    if (!object || !label || !object->is(AS_SPRITE)) return false;
    if (!object->gotoLabeledFrame(StringI(label))) return false;
    object->setPlayState(Character::PLAY);
    return true;
}

}  // namespace swf
