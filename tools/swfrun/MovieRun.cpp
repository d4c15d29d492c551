/*
 * Plays one movie from load to last frame and undoes its setup in reverse order. A non-empty
 * picture path selects the host that owns textures, swaps in the drawing services and opens the GL
 * view; otherwise the movie runs with a host that only logs. Both modes share one frame loop,
 * because Picture ignores clear requests until it has accepted a stage size. The library services
 * are shared state, so they are saved before the run and put back after finalize().
 */
#include "tools/swfrun/MovieRun.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/engine/GLView.h"
#include "platform/engine/TextureCache.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"
#include "swf/core/LibraryServices.h"
#include "swf/host/CTextureManager.h"
#include "swf/host/EngineServices.h"
#include "swf/lib/ASGlobal.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"

namespace swfrun {

namespace {

// The first advance the host layer makes right after loading.
constexpr float kFirstStep = 0.0001f;
// The largest stage a picture is made of, per side.
constexpr int kMaxPictureSide = 4096;

// Adds a newline only when the text lacks one, so that messages which bring their own leave no
// blank lines; an empty text still prints one.
void logLine(const char* text) {
    std::fputs(text, stderr);
    const size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '\n') std::fputc('\n', stderr);
}

class HeadlessHost : public swf::HostInterface {
public:
    void removeTexture(const char*) override {}
    void removeTexture(swf::TextureHandle) override {}
    void logMessage(bool, const char* text) override { logLine(text); }
};

// The engine's host with its textures; the log stays on standard error.
class PictureHost : public CTextureManager {
public:
    void logMessage(bool, const char* text) override { logLine(text); }
};

// The movie's folder with its trailing separator: relative URLs resolve against it.
std::string folderOf(const std::string& path) {
    // "/movies/a.swf" gives "/movies/"; a bare file name has no parent and gives an empty string.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::string() : folder.string() + "/";
}

// The GL view of the picture, cleared to the background before every display pass.
class Picture {
public:
    bool open() {
        m_view = engine::GLView::sharedView();
        if (!m_view->isReady()) {
            std::fprintf(stderr, "swfrun: no GL context; no picture can be made\n");
            return false;
        }
        m_view->makeCurrent();
        return true;
    }
    void close() {
        // Textures go before the view, since GL objects can only be deleted while their context
        // exists.
        engine::TextureCache::purgeSharedTextureCache();
        engine::GLView::purgeSharedView();
    }
    // The stage of the movie; false (said) when it cannot be one.
    bool size(int width, int height) {
        // A refused size leaves m_sized false, which turns clear() and write() into no-ops for the
        // rest of the run.
        if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
            std::fprintf(stderr, "swfrun: a stage of %d x %d pixels makes no picture\n", width, height);
            return false;
        }
        m_view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        m_sized = true;
        return true;
    }
    void clear(const swf::Color& background) {
        // Also covers the run without a picture, where open() was never called and m_view is still
        // null.
        if (!m_sized) return;
        m_view->makeCurrent();
        glClearColor(background.m_r / 255.0f, background.m_g / 255.0f, background.m_b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bool write(const std::string& path, int width, int height) {
        if (!m_sized) return false;
        std::vector<uint8_t> rgba = m_view->readPixels();
        // writePng gets a bare pointer and trusts the dimensions, so the pixels must be exactly
        // width * height RGBA quadruples: 2 x 3 needs 24 bytes.
        if (rgba.size() != size_t(width) * size_t(height) * 4) return false;
        // Alpha is the fourth byte of each pixel; drawing may have left it below 255, which would
        // show as transparency in the PNG.
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        if (engine::writePng(path, rgba.data(), width, height)) return true;
        std::fprintf(stderr, "swfrun: can't write the picture '%s'\n", path.c_str());
        return false;
    }

private:
    engine::GLView* m_view = nullptr;
    bool m_sized = false;
};

// The engine's back end without its glyph providers: traces and pictures show the movies'
// own fonts, never the machine's.
void installRendererOnly(const swf::LibraryServices& saved) {
    // The install comes first and the six glyph entries are then put back from saved, so saved
    // must have been read before this call.
    swf::installEngineServices();
    swf::LibraryServices services = swf::getLibraryServices();
    services.createGlyphProvider = saved.createGlyphProvider;
    services.destroyGlyphProvider = saved.destroyGlyphProvider;
    services.createBitmapGlyphProvider = saved.createBitmapGlyphProvider;
    services.destroyBitmapGlyphProvider = saved.destroyBitmapGlyphProvider;
    services.glyphAtlasOf = saved.glyphAtlasOf;
    services.bitmapGlyphAtlasOf = saved.bitmapGlyphAtlasOf;
    swf::setLibraryServices(services);
}

}  // namespace

RunStatus runMovie(const std::string& path, int frames, TraceSink sink, void* user, const std::string& picturePath) {
    std::error_code error;
    // The error_code overload reports failure without throwing. Normalising works on the text
    // alone: "/a/x/../m.swf" becomes "/a/m.swf".
    const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    const bool drawing = !picturePath.empty();
    Picture picture;
    // Nothing shared has been changed yet, so this early return needs no cleanup.
    if (drawing && !picture.open()) return RUN_NO_PICTURE;

    // Both hosts are declared outside the player's block, so the chosen one outlives finalize().
    HeadlessHost headless;
    PictureHost engineHost;
    const swf::LibraryServices saved = swf::getLibraryServices();
    if (drawing) installRendererOnly(saved);
    swf::InitializationParameters params;
    params.m_hostInterface = drawing ? static_cast<swf::HostInterface*>(&engineHost) : &headless;
    swf::initialize(params);
    swf::setTraceHook(sink, user);

    RunStatus status = RUN_UNREADABLE;
    {
        // The block releases the player and root references before finalize() shuts the library
        // down.
        swf::smart_ptr<swf::Player> player = new swf::Player();
        player->setWorkdir(folderOf(absolute).c_str());
        swf::smart_ptr<swf::Root> root = player->loadFile(absolute.c_str());
        if (root) {
            status = RUN_OK;
            const int width = root->getMovieWidth();
            const int height = root->getMovieHeight();
            // A refused size doesn't stop the run: the movie still plays and traces, and only the
            // final status tells that the picture is missing.
            const bool sized = drawing && picture.size(width, height);
            root->advance(kFirstStep, false);
            picture.clear(root->getBackgroundColor());
            root->display();
            // Counts from 1 because the short first step already showed a frame: frames = 3 means
            // that one plus two full periods.
            for (int frame = 1; frame < frames; ++frame) {
                root->advance(root->getFramePeriod(), false);
                picture.clear(root->getBackgroundColor());
                root->display();
            }
            if (drawing && !(sized && picture.write(picturePath, width, height))) status = RUN_NO_PICTURE;
        }
    }

    swf::setTraceHook(nullptr, nullptr);
    swf::finalize();
    swf::setLibraryServices(saved);
    if (drawing) picture.close();
    return status;
}

}  // namespace swfrun
