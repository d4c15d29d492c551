/*
 * Supplies what a definition does until a subclass overrides it: drawing, bounds and text settings
 * do nothing, hit tests miss, and a generic instance is created. The registered class constructor
 * is held weakly. instanciateRegisteredClass reads it back when a new instance needs its class
 * applied.
 */
#include "swf/core/CharacterDef.h"

#include "platform/engine/ScriptEngine.h"
#include "swf/core/ASEnvironment.h"
#include "swf/core/ASValue.h"
#include "swf/core/CallMethod.h"
#include "swf/core/Character.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASFunction.h"

namespace swf {

CharacterDef::CharacterDef(Player* player) : m_player(player) {}

// A userdata a script kept of the definition now holds null.
CharacterDef::~CharacterDef() { engine::scriptObjectEnded(this); }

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

bool CharacterDef::instanciateRegisteredClass(Character* instance) {
    Player* player = getPlayer();
    if (!instance || !player) return false;
    // An ActionScript 3 instance returns true without a look at the registered constructor, even
    // where instanciateClass does nothing.
    if (player->isAS3()) {
        instanciateClass(instance);
        return true;
    }
    ASFunction* constructor = getRegisteredClassConstructor();
    // The weak pointer is null both when no function was registered and when the function has
    // died.
    if (!constructor) return false;
    const ASValue constructorValue(constructor);
    instance->setInstance(instance);
    // The prototype is made before the call, so the constructor runs on an instance that already
    // has it.
    instance->createProto(constructorValue);
    ASEnvironment env(player, 1000);
    call_method(constructorValue, &env, ASValue(instance), 0, env.getTopIndex(), "<constructor>");
    return true;
}

}  // namespace swf
