/*
 * Creates the instances of a class bound to a movie character by asking the player for a sprite of
 * its definition. The definition is held weakly, so the class does not keep it alive and newOp has
 * to fetch it again for each instance.
 */
#include "swf/core/ASSymbolClass.h"

#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

namespace {

// Instances come from newOp.
ASObject* noAllocator(Player*) { return nullptr; }

}  // namespace

ASSymbolClass::ASSymbolClass(Player* player, ASClass* baseClass, int characterId, CharacterDef* def,
                             const String& className, const String& fullName, instance_info* record)
    : ASClass(player, baseClass, className, noAllocator, ASValue(), record),
      m_characterId(characterId),
      m_def(def),
      m_fullName(fullName) {}

ASSymbolClass::~ASSymbolClass() = default;

ASObject* ASSymbolClass::newOp(Player* player) {
    if (!player) return nullptr;
    CharacterDef* def = m_def.get_ptr();
    // The type test makes the static cast valid; in the other cases the sprite still receives the
    // character id.
    MovieDefinitionSub* timeline = def && def->is(AS_MOVIE_DEF_SUB) ? static_cast<MovieDefinitionSub*>(def) : nullptr;
    return player->createSpriteInstance(timeline, nullptr, nullptr, m_characterId);
}

}  // namespace swf
