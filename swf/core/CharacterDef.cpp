#include "swf/core/CharacterDef.h"

#include "swf/core/ASValue.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASFunction.h"

namespace swf {

CharacterDef::CharacterDef(Player* player) : m_player(player) {}

CharacterDef::~CharacterDef() = default;

bool CharacterDef::is(int typeId) const { return typeId == AS_CHARACTER_DEF; }

void CharacterDef::display(Character*) {}

bool CharacterDef::pointTestLocal(float, float) { return false; }

void CharacterDef::getBound(Rect*) {}

Character* CharacterDef::createCharacterInstance(Character* parent, int id) {
    return new GenericCharacter(getPlayer(), this, parent, id);
}

void CharacterDef::csmTextSetting(Stream*, int) {}

void CharacterDef::instanciateClass(Character*) const {}

MovieDefinition* CharacterDef::getMovieDefinition(const String&, int&) const { return nullptr; }

void CharacterDef::setRegisteredClassConstructor(const ASValue& constructor) {
    m_registeredClassConstructor = constructor.toFunction();
}

}  // namespace swf
