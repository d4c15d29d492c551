#include "swf/core/MovieDefinitionSub.h"

#include "swf/core/TypeIds.h"

namespace swf {

MovieDefinitionSub::MovieDefinitionSub(Player* player) : MovieDefinition(player) {}

MovieDefinitionSub::~MovieDefinitionSub() {
    m_destroying = true;
    // A stream sound would belong to the sound handler; none is installed, so there is
    // none to delete.
    m_depthCxForms.clear();
    m_depthMatrices.clear();
}

bool MovieDefinitionSub::is(int typeId) const { return typeId == AS_MOVIE_DEF_SUB || CharacterDef::is(typeId); }

}  // namespace swf
