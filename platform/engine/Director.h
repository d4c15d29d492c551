#pragma once
// The director runs the engine: it owns the scheduler, the action manager and the touch
// and keypad dispatchers, holds the GL view and the scene stack, and performs one main
// loop pass per frame (frame time, scheduler, draw of the running scene, swap, draining
// of the autorelease pool).
//
// Frame time is the wall-clock delta times the speed factor, never negative. The clock is
// a setting so tests can drive frames with their own time.

#include <functional>
#include <vector>

#include "platform/engine/Geometry.h"
#include "platform/engine/Node.h"

namespace engine {

class ActionManager;
class GLView;
class KeypadDispatcher;
class Scene;
class Scheduler;
class TouchDispatcher;

class Director {
public:
    static Director* getInstance();

    GLView* getOpenGLView() const { return m_glView; }
    // Attaches a view (retained); sets the design size and GL defaults from it.
    void setOpenGLView(GLView* view);

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    TouchDispatcher* getTouchDispatcher() const { return m_touchDispatcher; }
    KeypadDispatcher* getKeypadDispatcher() const { return m_keypadDispatcher; }

    // Seconds from a monotonic clock; replaceable for tests.
    void setClock(std::function<double()> clock);
    float getDeltaTime() const { return m_deltaTime; }
    void setSpeedFactor(float factor) { m_speedFactor = factor; }
    float getSpeedFactor() const { return m_speedFactor; }
    unsigned int getTotalFrames() const { return m_totalFrames; }

    Scene* getRunningScene() const { return m_runningScene; }
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    // Ends and cleans every scene of the stack; nothing runs afterwards.
    void removeAllScenes();
    size_t sceneCount() const { return m_scenes.size(); }

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    // One pass of the main loop: the frame, or the purge an end() asked for.
    void mainLoop();
    void drawScene();
    // Stops the director at the next frame, which purges it (and deletes the shared file
    // utility).
    void end();
    bool isPurged() const { return m_purged; }

    // Design size (what scenes are laid out in) and the frame size in pixels.
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Point getVisibleOrigin() const;
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(float f) { m_contentScaleFactor = f; }

    // Touch (view) coordinates, origin top-left, to scene coordinates, origin bottom-left,
    // and back.
    Point convertToGL(const Point& viewPoint) const;
    Point convertToUI(const Point& scenePoint) const;

    // Default GL state: blending for premultiplied alpha, no depth test, clear colour
    // black, viewport and 2D projection of the design size.
    void setGLDefaultValues();
    void setProjection2D();
    const Mat4& getProjection() const { return m_projection; }

private:
    Director();
    void calculateDeltaTime();
    void setNextScene();
    void purgeDirector();

    GLView* m_glView = nullptr;
    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;
    TouchDispatcher* m_touchDispatcher = nullptr;
    KeypadDispatcher* m_keypadDispatcher = nullptr;

    std::function<double()> m_clock;
    double m_lastTime = -1;
    float m_deltaTime = 0;
    float m_speedFactor = 1;
    unsigned int m_totalFrames = 0;
    bool m_paused = false;
    bool m_purgeInNextLoop = false;
    bool m_purged = false;
    bool m_nextDeltaTimeZero = false;
    float m_contentScaleFactor = 1;

    std::vector<Scene*> m_scenes;  // retained
    Scene* m_runningScene = nullptr;
    Scene* m_nextScene = nullptr;
    bool m_sendCleanupToScene = false;
    Mat4 m_projection;
};

}  // namespace engine
