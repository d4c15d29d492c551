/*
 * Runs the frames and the scene stack. The scene calls mostly just change the stack and note the
 * scene to show in m_nextScene; drawScene makes the switch after the scheduler's update and before
 * the draw, so a scene can ask for its own replacement while it is being updated. The stack and
 * m_runningScene each hold their own retain, while m_nextScene holds none. Ending works in the
 * same delayed way: end() sets a flag and the next mainLoop purges instead of drawing.
 */
#include "platform/engine/Director.h"

#include <GLES2/gl2.h>

#include <chrono>

#include "platform/engine/ActionManager.h"
#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLStateCache.h"
#include "platform/engine/GLView.h"
#include "platform/engine/KeypadDispatcher.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/TouchDispatcher.h"

namespace engine {

namespace {
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Director* Director::getInstance() {
    // Never deleted, not even by a purge, so the pointer stays valid for the life of the process.
    static Director* director = new Director;
    return director;
}

Director::Director() : m_clock(steadySeconds) {
    m_scheduler = new Scheduler;
    m_actionManager = new ActionManager;
    // Actions step before every other update.
    m_scheduler->scheduleUpdateForTarget(m_actionManager, INT_MIN, false);
    m_touchDispatcher = new TouchDispatcher;
    // Touches walk the running scene (its nodes' pre-touch hooks) before anything else.
    m_touchDispatcher->setWalkRoot([this]() -> Node* { return m_runningScene; });
    m_keypadDispatcher = new KeypadDispatcher;
}

void Director::setOpenGLView(GLView* view) {
    if (view == m_glView) return;
    if (view) view->retain();
    safeRelease(m_glView);
    m_glView = view;
    // mainLoop does nothing while m_purged is set; attaching a view lets it run again.
    m_purged = false;
    if (m_glView) {
        // GL calls act on the current context, so this must come before the default state is set.
        m_glView->makeCurrent();
        setGLDefaultValues();
    }
}

void Director::setClock(std::function<double()> clock) {
    m_clock = clock ? std::move(clock) : std::function<double()>(steadySeconds);
    // A negative time means there is no earlier reading. The next frame then has a delta of 0
    // instead of the difference between two unrelated clocks.
    m_lastTime = -1;
}

void Director::calculateDeltaTime() {
    double now = m_clock();
    if (m_nextDeltaTimeZero || m_lastTime < 0) {
        m_deltaTime = 0;
        m_nextDeltaTimeZero = false;
    } else {
        // From 10.0 to 10.5 at a speed factor of 2 the delta is 1.0; a clock that steps back gives
        // 0.
        double dt = (now - m_lastTime) * m_speedFactor;
        m_deltaTime = dt > 0 ? static_cast<float>(dt) : 0.0f;
    }
    m_lastTime = now;
}

void Director::runWithScene(Scene* scene) {
    if (!scene || m_runningScene) return;
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    // The covered scene stays on the stack and may come back, so it is exited but not cleaned up.
    m_sendCleanupToScene = false;
    scene->retain();
    m_scenes.push_back(scene);
    m_nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (m_scenes.empty()) {
        pushScene(scene);
        return;
    }
    m_sendCleanupToScene = true;
    // Retained before the release below, so replacing a scene with itself is harmless. If the old
    // scene is running, m_runningScene's retain keeps it alive until setNextScene has exited it.
    scene->retain();
    m_scenes.back()->release();
    m_scenes.back() = scene;
    m_nextScene = scene;
}

void Director::popScene() {
    if (m_scenes.empty()) return;
    m_scenes.back()->release();
    m_scenes.pop_back();
    if (m_scenes.empty()) {
        // With no scene left to show, the running one stays until the next mainLoop purges it.
        end();
        return;
    }
    m_sendCleanupToScene = true;
    m_nextScene = m_scenes.back();
}

void Director::removeAllScenes() {
    if (m_runningScene) {
        m_runningScene->onExit();
        m_runningScene->cleanup();
        m_runningScene->release();
        m_runningScene = nullptr;
    }
    for (Scene* s : m_scenes) s->release();
    m_scenes.clear();
    m_nextScene = nullptr;
}

void Director::setNextScene() {
    if (m_runningScene) {
        m_runningScene->onExit();
        if (m_sendCleanupToScene) m_runningScene->cleanup();
        m_runningScene->release();
    }
    m_runningScene = m_nextScene;
    // Until this retain only the stack keeps the new scene alive.
    m_runningScene->retain();
    // Cleared before onEnter, so a scene requested from there is kept for the next frame.
    m_nextScene = nullptr;
    m_runningScene->onEnter();
    m_runningScene->onEnterTransitionDidFinish();
}

void Director::pause() {
    m_paused = true;
}

void Director::resume() {
    if (!m_paused) return;
    m_paused = false;
    // Time that passed without frames must not reach the scheduler as one large step.
    m_nextDeltaTimeZero = true;
}

void Director::mainLoop() {
    if (m_purgeInNextLoop) {
        m_purgeInNextLoop = false;
        purgeDirector();
        return;
    }
    if (m_purged) return;
    drawScene();
    // Drained after the frame, so autoreleased objects stay usable until its drawing is done.
    AutoreleasePool::getInstance()->clear();
}

void Director::drawScene() {
    calculateDeltaTime();
    // A paused director still switches and draws scenes; only the updates stop.
    if (!m_paused) m_scheduler->update(m_deltaTime);
    if (m_glView) {
        m_glView->makeCurrent();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    if (m_nextScene) setNextScene();
    if (m_runningScene && m_glView) {
        Visitor visitor;
        visitor.projection = m_projection;
        m_runningScene->visit(visitor);
    }
    ++m_totalFrames;
    if (m_glView) m_glView->swapBuffers();
}

void Director::end() { m_purgeInNextLoop = true; }

void Director::purgeDirector() {
    m_scheduler->unscheduleAll();
    // Registered again after unscheduleAll, so that actions still step if a view is attached
    // later.
    m_scheduler->scheduleUpdateForTarget(m_actionManager, INT_MIN, false);
    m_actionManager->removeAllActions();
    m_touchDispatcher->removeAllDelegates();
    m_keypadDispatcher->removeAllDelegates();
    removeAllScenes();
    // Drained after the scenes are gone, to include what their exit autoreleased.
    AutoreleasePool::getInstance()->clear();
    FileUtils::purgeFileUtils();
    if (m_glView) m_glView->end();
    safeRelease(m_glView);
    m_purged = true;
}

Size Director::getWinSize() const { return m_glView ? m_glView->getDesignResolutionSize() : Size(); }

Size Director::getWinSizeInPixels() const { return m_glView ? m_glView->getFrameSize() : Size(); }

Size Director::getVisibleSize() const { return m_glView ? m_glView->getVisibleSize() : Size(); }

Point Director::getVisibleOrigin() const { return m_glView ? m_glView->getVisibleOrigin() : Point(); }

// With a design height of 320, y = 100 becomes 220; the same formula turns 220 back into 100.
Point Director::convertToGL(const Point& p) const { return Point(p.x, getWinSize().height - p.y); }

Point Director::convertToUI(const Point& p) const { return Point(p.x, getWinSize().height - p.y); }

void Director::setProjection2D() {
    Size size = getWinSize();
    if (m_glView) m_glView->setViewPortInPoints(0, 0, size.width, size.height);
    // One unit is one design point, with the origin at the bottom left. The size is read only
    // here, so a changed design size needs another call.
    m_projection = Mat4::ortho(0, size.width, 0, size.height, -1024, 1024);
}

void Director::setGLDefaultValues() {
    gl::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    setProjection2D();
}

}  // namespace engine
