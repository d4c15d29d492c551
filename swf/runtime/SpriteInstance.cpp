#include "swf/runtime/SpriteInstance.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"

namespace swf {

SpriteInstance::SpriteInstance(Player* player, Character* root, Character* parent, int id)
    : ASDisplayObjectContainer(player, parent, id, AS_SPRITE), m_rootMovie(root ? root : this) {
    setMouseEnabled(true);
}

SpriteInstance::SpriteInstance(Player* player, MovieDefinitionSub* def, Character* root, Character* parent, int id)
    : SpriteInstance(player, root, parent, id) {
    m_def = def;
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

void SpriteInstance::setBackgroundColor(const Color& color) {
    if (Root* root = getRoot()) root->setBackgroundColor(color);
}

float SpriteInstance::getBackgroundAlpha() const {
    Root* root = getRoot();
    return root ? root->getBackgroundAlpha() : Character::getBackgroundAlpha();
}

float SpriteInstance::getPixelScale() const {
    Root* root = getRoot();
    return root ? root->getPixelScale() : Character::getPixelScale();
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

MovieDefinition* SpriteInstance::getMovieDefinition() {
    if (m_def && m_def->is(AS_MOVIE_DEF)) return m_def.get_ptr();
    return Character::getMovieDefinition();
}

CharacterDef* SpriteInstance::getCharacterDef() { return m_def.get_ptr(); }

CharacterDef* SpriteInstance::findExportedResource(const String& name) {
    if (m_def && m_def->is(AS_MOVIE_DEF)) {
        // The definition keeps what it exports.
        if (CharacterDef* found = m_def->getExportedResource(name).get_ptr()) return found;
    }
    return Character::findExportedResource(name);
}

Character* SpriteInstance::replaceMe(CharacterDef* def) {
    Character* parent = getParent();
    if (!parent) {
        logError("character can't replace _root\n");
        return nullptr;
    }
    if (!def) return nullptr;
    smart_ptr<Character> hold(this);
    Character* replacement = def->createCharacterInstance(parent, 0);
    if (!replacement) return nullptr;
    parent->replaceDisplayObject(replacement, getName().c_str(), getDepth(), nullptr, nullptr, nullptr, getRatio(),
                                 static_cast<uint16_t>(getClipDepth()));
    return replacement;
}

Character* SpriteInstance::replaceMe(MovieDefinition* movie) {
    Player* player = getPlayer();
    if (!player || !movie || !movie->is(AS_MOVIE_DEF)) return nullptr;
    MovieDefImpl* definition = static_cast<MovieDefImpl*>(movie);
    Character* parent = getParent();
    if (!parent) {
        // The new root becomes the player's; the root it replaces keeps it alive.
        Root* previous = player->getRoot();
        smart_ptr<Root> root = definition->createInstance();
        if (!root) return nullptr;
        if (previous && previous != root.get_ptr()) previous->setSuccessor(root.get_ptr());
        return root->getRootMovie();
    }
    smart_ptr<Character> hold(this);
    Character* clip = player->createSpriteInstance(definition, getRootMovie(), parent, -1);
    SpriteInstance* sprite = static_cast<SpriteInstance*>(clip);
    Root* playerRoot = player->getRoot();
    if (Character* rootMovie = playerRoot ? playerRoot->getRootMovie() : nullptr) sprite->setRootMovie(rootMovie);
    parent->replaceDisplayObject(clip, getName().c_str(), getDepth(), nullptr, nullptr, nullptr, getRatio(),
                                 static_cast<uint16_t>(getClipDepth()));
    sprite->doInitActions();
    return clip;
}

void SpriteInstance::replaceDisplayObject(Character* child, const char* name, int depth, const CxForm* cxform,
                                          const Matrix* matrix, const Effect* effect, float ratio,
                                          uint16_t clipDepth) {
    if (!child) return;
    if (name && *name) child->setName(String(name));
    getDisplayList().replaceDisplayObject(child, depth, cxform, matrix, effect, ratio, clipDepth);
}

void SpriteInstance::doInitActions() {}

int SpriteInstance::getHighestDepth() const {
    return const_cast<SpriteInstance*>(this)->getDisplayList().getHighestDepth();
}

}  // namespace swf
