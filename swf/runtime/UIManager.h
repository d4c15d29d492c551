#pragma once
// An ordered set of layers, owned: input goes to every layer, frames to the active ones,
// drawing to the visible ones, in order; menus are pushed in the layer whose movies
// have the menu's clip.

#include "swf/core/Array.h"
#include "swf/runtime/Layer.h"
#include "swf/runtime/RenderFX.h"

namespace swf {

struct FunctionCall;

class UIManager {
public:
    UIManager() = default;
    // Destroys the layers.
    ~UIManager();
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // Takes the layer: -1 (or an index past the end) appends, another index inserts there.
    void addLayer(Layer* layer, int index = -1);
    // Destroys the layer at the index; nothing outside the array.
    void removeLayer(int index);
    // Destroys every layer, from the last to the first.
    void unload();

    int getLayerCount() const { return m_layers.size(); }
    Layer* getLayerAt(int index) const { return index >= 0 && index < m_layers.size() ? m_layers[index] : nullptr; }
    // The first layer with a façade of the same loaded path as this one (so, of two
    // layers that load one file, the first answers for both); null for none.
    Layer* getLayer(RenderFX* facade) const;
    // The first layer whose movies have an object of that name; null for a null name.
    Layer* getLayer(const char* name) const;
    // The first layer that is active and visible, or null.
    Layer* getInputLayer() const;

    void updateCursor(RenderFX::Cursor& cursor, int controller);
    // Elapsed milliseconds, for the active layers.
    void update(int elapsed);
    void render();

    // In the layer found by the menu's name.
    void pushMenu(const char* name);
    // A native's call: the layer holding the calling script's façade pops its menu.
    void popMenu(const FunctionCall& call);

private:
    array<Layer*> m_layers;
};

}  // namespace swf
