#include "swf/core/Character.h"

#include "swf/core/TypeIds.h"

namespace swf {

Character::Character(Player* player, Character* parent, int id) : ASObject(player), m_id(id), m_parent(parent) {}

Character::~Character() = default;

bool Character::is(int typeId) const { return typeId == AS_CHARACTER || ASObject::is(typeId); }

void Character::removeDisplayObject(Character*) {}

void Character::clearDisplayObjects() {}

}  // namespace swf
