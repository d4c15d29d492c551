#pragma once
// The delegate a script's callbacks make for a ContainerLayer: it holds one Lua handler
// reference per report (0 = none) and calls it with the layer as a ContainerLayer
// object. Without a move-end handler a drag's end lets the fling run. It is a reference
// counted object so the node's user-object dictionary can keep it alive; it releases its
// references when it dies, and each setter releases the one it replaces.

#include "platform/engine/Ref.h"
#include "ui/widgets/ContainerLayerDelegate.h"

class LuaContainerLayerWrapper : public engine::Ref, public ContainerLayerDelegate {
public:
    static LuaContainerLayerWrapper* create();  // autoreleased
    ~LuaContainerLayerWrapper() override;

    void scrollViewDidScroll(ContainerLayer* layer) override;
    void scrollViewDidZoom(ContainerLayer* layer) override;
    bool scrollViewMoveEnd(ContainerLayer* layer) override;

    void setScrollFunc(int handler);
    void setZoomFunc(int handler);
    void setMoveEndFunc(int handler);
    int getScrollFunc() const { return m_scrollHandler; }
    int getZoomFunc() const { return m_zoomHandler; }
    int getMoveEndFunc() const { return m_moveEndHandler; }

private:
    LuaContainerLayerWrapper() = default;
    int m_scrollHandler = 0;
    int m_zoomHandler = 0;
    int m_moveEndHandler = 0;
};
