#pragma once
// The delegate a script's callbacks make for the engine's ScrollView: one Lua handler
// reference per report (0 = none), each called with the view as a ScrollView object.
// Without a move-end handler a drag's end answers false (the view flings on). It is a
// reference counted object so the node's user-object dictionary can keep it alive; it
// releases its references when it dies, and each setter releases the one it replaces.

#include "platform/engine/Ref.h"
#include "platform/engine/ScrollView.h"

class LuaScrollViewWrapper : public engine::Ref, public engine::ScrollViewDelegate {
public:
    static LuaScrollViewWrapper* create();  // autoreleased
    ~LuaScrollViewWrapper() override;

    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    void scrollViewMoveStart(engine::ScrollView* view) override;
    bool scrollViewMoveEnd(engine::ScrollView* view) override;

    void setScrollFunc(int handler);
    void setZoomFunc(int handler);
    void setMoveStartFunc(int handler);
    void setMoveEndFunc(int handler);
    int getScrollFunc() const { return m_scrollHandler; }
    int getZoomFunc() const { return m_zoomHandler; }
    int getMoveStartFunc() const { return m_moveStartHandler; }
    int getMoveEndFunc() const { return m_moveEndHandler; }

private:
    LuaScrollViewWrapper() = default;
    int m_moveStartHandler = 0;
    int m_scrollHandler = 0;
    int m_zoomHandler = 0;
    int m_moveEndHandler = 0;
};
