#pragma once
// A running scene for widget tests: the GL view at 480 x 320 design points (scale 1, so a
// point is a pixel and 7/160 inch at 160 DPI is 7 points), a director driven by its own
// clock one frame at a time, and touches injected through the view's touch entries in
// scene coordinates (origin bottom left).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Platform.h"

namespace testsupport {

// A one-by-one touch layer (priority 0, not swallowing) that records what reaches it.
class TouchRecorder : public engine::Layer {
public:
    static TouchRecorder* create(bool claims = true) {
        auto* r = new TouchRecorder;
        r->claims = claims;
        r->setTouchMode(engine::TouchMode::OneByOne);
        r->setSwallowsTouches(false);
        r->setTouchEnabled(true);
        r->autorelease();
        return r;
    }
    bool touchBegan(engine::Touch*, engine::Event*) override {
        phases.push_back("began");
        return claims;
    }
    void touchMoved(engine::Touch*, engine::Event*) override { phases.push_back("moved"); }
    void touchEnded(engine::Touch*, engine::Event*) override { phases.push_back("ended"); }
    void touchCancelled(engine::Touch*, engine::Event*) override { phases.push_back("cancelled"); }
    std::string seen() const {
        std::string s;
        for (const std::string& p : phases) s += (s.empty() ? "" : " ") + p;
        return s;
    }
    bool claims = true;
    std::vector<std::string> phases;
};

class WidgetStage {
public:
    static constexpr int kWidth = 480, kHeight = 320;

    void setUp() {
        view = engine::GLView::sharedView();
        ASSERT_TRUE(view->isReady());
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::ExactFit);
        engine::Platform::setDpi(160);
        director = engine::Director::getInstance();
        director->setOpenGLView(view);
        director->setClock([this] { return now; });
        scene = engine::Scene::create();
        director->replaceScene(scene);
        tick();
    }

    void tearDown() {
        // The view keeps its touches from one test to the next: none is left down.
        for (int id = 0; id < 16; ++id) cancel(id, 0, 0);
        director->removeAllScenes();
        engine::AutoreleasePool::getInstance()->clear();
        director->setClock(nullptr);
    }

    // Frames of dt seconds each.
    void tick(float dt = 1.0f / 60, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            now += dt;
            director->mainLoop();
        }
    }

    void down(int id, float x, float y) { view->handleTouchesBegin(1, &id, &x, flip(y)); }
    void move(int id, float x, float y) { view->handleTouchesMove(1, &id, &x, flip(y)); }
    void up(int id, float x, float y) { view->handleTouchesEnd(1, &id, &x, flip(y)); }
    void cancel(int id, float x, float y) { view->handleTouchesCancel(1, &id, &x, flip(y)); }
    // A touch that begins, moves through the points given and ends at the last one.
    void drag(int id, const std::vector<engine::Point>& path) {
        down(id, path.front().x, path.front().y);
        for (size_t i = 1; i < path.size(); ++i) move(id, path[i].x, path[i].y);
        up(id, path.back().x, path.back().y);
    }

    engine::GLView* view = nullptr;
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    double now = 100;

private:
    const float* flip(float y) {
        m_viewY = kHeight - y;
        return &m_viewY;
    }
    float m_viewY = 0;
};

}  // namespace testsupport
