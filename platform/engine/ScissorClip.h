#pragma once
// Clips the drawing of a node's visit to a rectangle with the GL scissor test, inside the
// clip that is active already. begin() saves what it replaces; end() restores it (or
// switches the test off when none was active). A rectangle with a negative width or
// height (a mirrored node) is turned the right way first, so GL never gets a negative
// size; an empty intersection clips everything away.

#include "platform/engine/Geometry.h"

namespace engine {

class Node;

// The rectangle a clipping node shows, in world coordinates: from the world position of
// the node's origin, size times the scales of the node and all its ancestors. Rotation
// and skew are not followed; negative scales give negative sizes.
Rect worldViewRect(const Node* node, const Size& size);

class ScissorClip {
public:
    void begin(const Rect& frame);
    void end();

    // The rectangle active before begin(), and whether end() puts it back.
    const Rect& getParentScissorRect() const { return m_parentScissorRect; }
    bool isScissorRestored() const { return m_scissorRestored; }

    // The rectangle with its width and height made non-negative, covering the same area.
    static Rect normalized(const Rect& rect);

private:
    Rect m_parentScissorRect;
    bool m_scissorRestored = false;
    bool m_active = false;
};

}  // namespace engine
