/*
 * Owns the layers in an array walked from index 0 up for updates, drawing and searches, the
 * searches stopping at the first match. addLayer takes over the pointer, and removeLayer, which
 * unload and the destructor also go through, is where it is deleted.
 */
#include "swf/runtime/UIManager.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/FunctionCall.h"
#include "swf/runtime/Player.h"

namespace swf {

UIManager::~UIManager() { unload(); }

void UIManager::addLayer(Layer* layer, int index) {
    if (!layer) return;
    if (index < 0 || index >= m_layers.size()) {
        m_layers.push_back(layer);
        return;
    }
    // With three layers, index 1 moves the old layers 1 and 2 to 2 and 3, while index 3 has
    // already been appended above.
    m_layers.insert(index, layer);
}

void UIManager::removeLayer(int index) {
    if (index < 0 || index >= m_layers.size()) return;
    Layer* layer = m_layers[index];
    // Taken out of the array first, so the layer's destructor cannot meet itself through this
    // manager.
    m_layers.remove(index);
    delete layer;
}

void UIManager::unload() {
    while (m_layers.size() > 0) removeLayer(m_layers.size() - 1);
}

Layer* UIManager::getLayer(RenderFX* facade) const {
    if (!facade) return nullptr;
    for (Layer* layer : m_layers)
        if (layer->getRenderFX(facade->getPath())) return layer;
    return nullptr;
}

Layer* UIManager::getLayer(const char* name) const {
    if (!name) return nullptr;
    for (Layer* layer : m_layers)
        if (layer->find(name)) return layer;
    return nullptr;
}

Layer* UIManager::getInputLayer() const {
    for (Layer* layer : m_layers)
        if (layer->isActive() && layer->isVisible()) return layer;
    return nullptr;
}

void UIManager::updateCursor(RenderFX::Cursor& cursor, int controller) {
    for (int i = 0; i < m_layers.size(); ++i) m_layers[i]->updateCursor(cursor, controller);
}

void UIManager::update(int elapsed) {
    for (int i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->isActive()) m_layers[i]->update(elapsed);
}

void UIManager::render() {
    for (int i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->isVisible()) m_layers[i]->render();
}

void UIManager::pushMenu(const char* name) {
    if (Layer* layer = getLayer(name)) layer->pushMenu(name);
}

void UIManager::popMenu(const FunctionCall& call) {
    // Without an environment or a player the façade is null, getLayer returns null and nothing is
    // popped.
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    if (Layer* layer = getLayer(player ? player->getRenderFX() : nullptr)) layer->popMenu();
}

}  // namespace swf
