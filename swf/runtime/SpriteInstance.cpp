#include "swf/runtime/SpriteInstance.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"

namespace swf {

SpriteInstance::SpriteInstance(Player* player, Character* root, Character* parent, int id)
    : ASDisplayObjectContainer(player, parent, id, AS_SPRITE), m_rootMovie(root ? root : this) {
    setMouseEnabled(true);
}

SpriteInstance::~SpriteInstance() {
    if (m_environment) destruct(m_environment);
    m_environment = nullptr;
}

bool SpriteInstance::is(int typeId) const { return typeId == AS_SPRITE || ASDisplayObjectContainer::is(typeId); }

const char* SpriteInstance::_typeof() { return "movieclip"; }

ASEnvironment* SpriteInstance::getEnvironment() {
    if (!m_environment) {
        m_environment = new (malloc_internal(sizeof(ASEnvironment), MemHint_None)) ASEnvironment(getPlayer(), 1000);
        m_environment->setTarget(this);
    }
    return m_environment;
}

void SpriteInstance::clearRefs(int epoch) {
    ASDisplayObjectContainer::clearRefs(epoch);
    if (m_environment) m_environment->clearRefs(epoch);
}

void SpriteInstance::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    markListeners();
    markChildren();
    if (m_environment) m_environment->thisAlive();
    endMark();
}

void SpriteInstance::advance(float deltaSeconds) {
    ASDisplayObjectContainer::advance(deltaSeconds);
    doMouseDrag();
}

Character* SpriteInstance::getRootMovie() { return m_rootMovie.get_ptr(); }

void SpriteInstance::getMouseState(int* x, int* y, int* buttons) {
    if (Root* root = getRoot()) {
        root->getMouseState(x, y, buttons);
        return;
    }
    Character::getMouseState(x, y, buttons);
}

void SpriteInstance::getDragState(DragState* state) {
    Root* root = getRoot();
    if (root && state) *state = root->getDragState();
}

void SpriteInstance::setDragState(const DragState& state) {
    if (Root* root = getRoot()) root->setDragState(state);
}

void SpriteInstance::stopDrag() {
    if (Root* root = getRoot()) root->stopDrag();
}

int SpriteInstance::getHighestDepth() const {
    return const_cast<SpriteInstance*>(this)->getDisplayList().getHighestDepth();
}

}  // namespace swf
