#pragma once
// The display bridge over scene nodes: the display is a DisplayNode whose node goes into
// the armature's node, placed at its anchor (an image's pivot). The data's y axis points
// down, the scene's up: positions and angles are mirrored on the way. Built in an object
// pool; releaseObj() ends it.

#include "platform/dbones/IDisplayBridge.h"

namespace engine {
class Node;
}

namespace dbones {

class NodeDisplayBridge : public IDisplayBridge {
public:
    static NodeDisplayBridge* create();

    Object* getDisplay() const override { return m_display; }
    void setDisplay(Object* display) override;
    bool getVisible() const override { return m_visible; }
    void setVisible(bool visible) override;
    void updateTransform(const Matrix& matrix, const DBTransform& transform) override;
    // Colour and opacity of an RGBA node: multipliers times 255 plus the offsets.
    void updateColor(const ColorTransform& color) override;
    void addDisplay(Object* container, int index = -1) override;
    void removeDisplay() override;
    void setZIndex(int index) override;
    void releaseObj() override;

    // The pool builds and ends bridges.
    NodeDisplayBridge() = default;
    ~NodeDisplayBridge() override = default;

private:
    static engine::Node* nodeOf(Object* display);

    Object* m_display = nullptr;
    engine::Node* m_node = nullptr;
    bool m_visible = true;
    int m_zIndex = -1;
};

}  // namespace dbones
