#pragma once
// A 200 x 200 GLES2 frame (Mesa, surfaceless) for armatures on stage, with a clock that
// makes every frame one frame of the skeleton data's 24 per second. Header-only: only
// tests that link the engine include it.

#include <cstdint>
#include <vector>

#include "platform/engine/AutoreleasePool.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/TextureCache.h"

namespace testsupport {

class ArmatureStage {
public:
    static constexpr int kSize = 200;

    ArmatureStage() {
        view = engine::GLView::sharedView();
        if (!view->isReady()) return;
        view->setFrameSize(kSize, kSize);
        view->setDesignResolutionSize(kSize, kSize, engine::ResolutionPolicy::ExactFit);
        director = engine::Director::getInstance();
        director->setOpenGLView(view);
        director->setClock([this] { return m_frames / 24.0; });
    }
    ~ArmatureStage() {
        if (!director) return;
        director->setClock(nullptr);
        director->removeAllScenes();
        engine::AutoreleasePool::getInstance()->clear();
        engine::TextureCache::purgeSharedTextureCache();
    }
    ArmatureStage(const ArmatureStage&) = delete;
    ArmatureStage& operator=(const ArmatureStage&) = delete;

    bool ready() const { return director != nullptr; }

    // Draws the next frames (an armature on stage advances by 1/24 s each, from the
    // second frame on).
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            ++m_frames;
            director->mainLoop();
        }
    }

    // The last frame's pixel (r, g, b), x from the left and y from the top.
    std::vector<int> pixel(int x, int y) const {
        std::vector<uint8_t> rgba = view->readPixels();
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
        return {p[0], p[1], p[2]};
    }

    engine::GLView* view = nullptr;
    engine::Director* director = nullptr;

private:
    int m_frames = 0;
};

}  // namespace testsupport
