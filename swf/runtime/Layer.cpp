/*
 * Owns an ordered list of movie façades and runs one menu stack over clips found in them. Searches
 * go from the first façade and stop at the first match, while drawing goes from the last, so the
 * first is drawn last. The states are only borrowed, but the façades are created and deleted here,
 * so the menus must let go of a façade before it is deleted.
 */
#include "swf/runtime/Layer.h"

namespace swf {

Layer::Layer() : m_menus(nullptr) {}

Layer::~Layer() {
    // Before unloading, so that each onExit still finds its clip and façade alive.
    popAll();
    unloadAll();
}

void Layer::updateCursor(RenderFX::Cursor& cursor, int controller) {
    for (int i = 0; i < m_facades.size(); ++i) m_facades[i]->updateCursor(cursor, controller);
}

void Layer::update(int elapsed) {
    // Movies advance in seconds.
    for (int i = 0; i < m_facades.size(); ++i) m_facades[i]->update(float(elapsed) / 1000.0f, false);
    // After the movies have advanced, so the check for a finished "hide" sees this frame's state.
    m_menus.update(elapsed);
}

void Layer::render() {
    if (!m_visible) return;
    for (int i = m_facades.size() - 1; i >= 0; --i) m_facades[i]->render(SCREEN_TYPE_DEFAULT);
}

void Layer::load(const char* path, int, PlayerContext* context) {
    RenderFX* facade = new RenderFX();
    facade->load(path, context);
    facade->setEventListener(this);
    m_facades.push_back(facade);
}

// The index must be in range; the callers see to that.
void Layer::destroy(int index) {
    RenderFX* facade = m_facades[index];
    // Out of the array first, so a call back into the layer during the unload cannot reach it.
    m_facades.remove(index);
    facade->unload();
    delete facade;
}

// The menus of a façade that goes keep no pointer to it.
void Layer::unload(int index) {
    if (index < 0 || index >= m_facades.size()) return;
    m_menus.forgetFacade(m_facades[index]);
    destroy(index);
}

void Layer::unload(const String& path) {
    // Backwards, because a removal shifts the later entries down; the bound is tested again in
    // case an unload shortened the array further.
    for (int i = m_facades.size() - 1; i >= 0; --i)
        if (i < m_facades.size() && m_facades[i]->getPath() == path) unload(i);
}

void Layer::unloadAll() {
    m_menus.clear();
    while (m_facades.size() > 0) destroy(m_facades.size() - 1);
}

void Layer::pushMenu(const char* name) { m_menus.setMenu(name, true, m_menuBehavior); }

void Layer::switchMenu(const char* name) { m_menus.setMenu(name, false, m_menuBehavior); }

void Layer::popMenu() { m_menus.popMenu(m_menuBehavior); }

void Layer::popAll() { m_menus.popAll(); }

void Layer::registerState(State* state, const char* clipName) {
    if (!state) return;
    state->owner = this;
    m_menus.add(state);
    CharacterHandle clip;
    RenderFX* facade = find(clipName ? clipName : state->name.c_str(), &clip);
    // When no façade has the clip, the state stays registered with a null façade and an invalid
    // clip.
    m_menus.attach(state, facade, clip);
    // Last, so the callback sees owner, façade and clip already set.
    state->onRegistered();
}

RenderFX* Layer::getRenderFX(const String& path) const {
    for (int i = 0; i < m_facades.size(); ++i)
        if (m_facades[i]->getPath() == path) return m_facades[i];
    return nullptr;
}

RenderFX* Layer::find(const char* name, CharacterHandle* out, const CharacterHandle& start) {
    if (!name) return nullptr;
    for (int i = 0; i < m_facades.size(); ++i) {
        const CharacterHandle found = m_facades[i]->find(name, start);
        if (!found.isValid()) continue;
        if (out) *out = found;
        return m_facades[i];
    }
    return nullptr;
}

void Layer::setViewport(int x, int y, int width, int height) {
    for (int i = 0; i < m_facades.size(); ++i) m_facades[i]->setViewport(x, y, width, height, SCALE_EXACTFIT);
}

void Layer::setBounds(int x, int y, int width, int height, ScaleMode mode) {
    for (int i = 0; i < m_facades.size(); ++i) m_facades[i]->setBounds(x, y, width, height, mode);
}

}  // namespace swf
