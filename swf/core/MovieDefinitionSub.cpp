#include "swf/core/MovieDefinitionSub.h"

#include "swf/core/TypeIds.h"

namespace swf {

MovieDefinitionSub::MovieDefinitionSub(Player* player) : MovieDefinition(player) {}

MovieDefinitionSub::~MovieDefinitionSub() {
    m_destroying = true;
    // The stream sound belongs to the sound handler, which the sound support asks to
    // delete it; without one there is none.
    m_depthCxForms.clear();
    m_depthMatrices.clear();
}

bool MovieDefinitionSub::is(int typeId) const { return typeId == AS_MOVIE_DEF_SUB || CharacterDef::is(typeId); }

}  // namespace swf
