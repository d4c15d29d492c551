/*
 * Draws and hit-tests through the shared definition, while the instance keeps its own copy of the
 * bound for culling. Without a definition it draws nothing and is never hit. The pooled flag
 * decides where its memory goes when the last reference is dropped.
 */
#include "swf/core/GenericCharacter.h"

#include "swf/core/CharacterDef.h"
#include "swf/core/GenericCharacterPool.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

GenericCharacter::GenericCharacter(Player* player, CharacterDef* def, Character* parent, int id)
    : Character(player, parent, id, AS_GENERIC_CHARACTER), m_def(def) {
    if (def) def->getBound(&m_localBound);
    setNeedsAdvance(false);
}

GenericCharacter::~GenericCharacter() = default;

void GenericCharacter::dropRef() {
    if (!releaseReference()) return;
    if (!m_pooled) {
        this->~GenericCharacter();
        free_internal(this, 0);
        return;
    }
    // The pool runs the destructor itself and may hand the slot out again, so nothing here may
    // touch the object after this call.
    GenericCharacterPool::instance().releaseObject(this);
}

bool GenericCharacter::is(int typeId) const { return typeId == AS_GENERIC_CHARACTER || Character::is(typeId); }

Character* GenericCharacter::getTopmostMouseEntity(float x, float y) {
    if (!m_def) return nullptr;
    Point local;
    // The definition tests in its own space, so the point goes backwards through this instance's
    // matrix first.
    getMatrix().transformByInverse(&local, Point(x, y));
    return m_def->pointTestLocal(local.m_x, local.m_y) ? this : nullptr;
}

bool GenericCharacter::hitTest(float x, float y, bool) { return getTopmostMouseEntity(x, y) != nullptr; }

void GenericCharacter::display() {
    if (!isVisible()) return;
    // Must come before the culling test, which reads the stored world matrix.
    updateMatrices();
    Player* player = getPlayer();
    RenderHandler* handler = getRenderHandler();
    if (player && player->isCullingEnabled() && handler) {
        Rect onScreen = m_localBound;
        getStoredWorldMatrix().transform(&onScreen);
        // A culled instance skips its display callback as well as the drawing.
        if (!handler->isVisible(onScreen)) return;
    }
    if (m_def) m_def->display(this);
    if (hasDisplayCallback()) doDisplayCallback();
}

void GenericCharacter::refreshLocalBound() {
    if (m_def) m_def->getBound(&m_localBound);
}

CharacterDef* GenericCharacter::getCharacterDef() { return m_def.get_ptr(); }

}  // namespace swf
