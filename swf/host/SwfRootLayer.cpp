/*
 * Runs one Flash movie as a node of the engine scene. LoadRootSWF has to produce a root first:
 * until then draw neither advances nor renders, and LoadSWFMD returns null. After that each draw
 * advances the movie and then renders it, while single touches pass through toSwfPoint into
 * m_cursor and on to the player. The layers share one count of library users, raised in
 * LoadRootSWF and lowered in the destructor, which decides who shuts the library down.
 */
#include "swf/host/SwfRootLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>

#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Touch.h"
#include "swf/core/Character.h"
#include "swf/core/InitializationParameters.h"
#include "swf/core/Library.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/TypeIds.h"
#include "swf/host/CTextureManager.h"
#include "swf/render/TessellationSettings.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

namespace {

// The layers that hold the library they started (see the class comment).
int s_libraryUsers = 0;

SpriteInstance* asSprite(Character* object) {
    // The type test comes before the cast, so null and characters of other types both come out as
    // null and callers need one check only.
    return object && object->is(AS_SPRITE) ? static_cast<SpriteInstance*>(object) : nullptr;
}

// What the engine's own drawing takes for granted after the movie's pass: no depth test,
// depth writes on, no vertex arrays left pointing into the player's buffers.
void restoreEngineState() {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLint attributes = 0;
    // The number of attribute slots depends on the GL driver, so it is queried; should the query
    // write nothing, the initial 0 leaves the loop empty.
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint i = 0; i < attributes; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
}

}  // namespace

SwfRootLayer* SwfRootLayer::create() {
    auto* layer = new SwfRootLayer;
    if (!layer->init()) {
        // Until autorelease nobody else holds the layer, so a failed init deletes it directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

SwfRootLayer::~SwfRootLayer() {
    // The movie goes first, while the library it runs on is still up.
    m_fx.unload();
    // With two counted layers the first destructor takes the count from 2 to 1 and the second from
    // 1 to 0, which finalizes. The test for a positive count keeps it from going below zero after
    // LoadRootSWF has reset it.
    if (m_usesLibrary && s_libraryUsers > 0 && --s_libraryUsers == 0) finalize();
    m_tempSprite = nullptr;
}

bool SwfRootLayer::init() {
    engine::Director* director = engine::Director::getInstance();
    if (!director) return false;
    setContentSize(director->getWinSize());
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchEnabled(true);
    return true;
}

void SwfRootLayer::LoadRootSWF(const char* path) {
    InitializationParameters params;
    params.m_hostInterface = CTextureManager::sharedManager();
    params.m_glyphTextureWidth = 1024;
    params.m_glyphTextureHeight = 1024;
    params.m_bitmapGlyphCacheWidth = 0;
    params.m_bitmapGlyphCacheHeight = 0;
    params.m_glyphScale = 1.0f;
    setEdgeAntiAliasingEnabled(true);
    // Has to be read before initialize, because afterwards it could no longer tell who started the
    // library.
    const bool started = !getDefaultContext();
    initialize(params);
    if (started) s_libraryUsers = 0;
    // The flag makes repeated loads by one layer count once. A running library with a count of 0
    // was started elsewhere, so this layer does not join.
    if (!m_usesLibrary && (started || s_libraryUsers > 0)) {
        m_usesLibrary = true;
        ++s_libraryUsers;
    }

    // Cleared before the load, so a movie that fails to load does not leave the previous movie's
    // clip behind.
    m_tempSprite = nullptr;
    m_fx.load(path, nullptr);
    Root* root = m_fx.getRoot();
    if (!root) return;
    if (SpriteInstance* movie = asSprite(root->getRootMovie())) {
        SpriteInstance* temp = asSprite(movie->add_empty_movieclip(String("_temp"), -1));
        m_tempSprite = temp;
        if (temp) {
            if (temp->isVisible()) temp->invalidateRenderCache();
            temp->setVisible(false);
        }
    }
    m_fx.update(0.0001f, false);
}

SpriteInstance* SwfRootLayer::GetRootSprite() const {
    Root* root = m_fx.getRoot();
    return root ? asSprite(root->getRootMovie()) : nullptr;
}

// The player is reached through the root movie, and a gap anywhere on that path ends in null
// before the path is read.
smart_ptr<MovieDefinition> SwfRootLayer::LoadSWFMD(const char* path, Character* target) {
    SpriteInstance* into = asSprite(target);
    Root* root = m_fx.getRoot();
    Character* movie = root ? root->getRootMovie() : nullptr;
    Player* player = movie ? movie->getPlayer() : nullptr;
    if (!player) return nullptr;
    smart_ptr<MovieDefinition> def = player->createMovie(path);
    if (def && into) into->insertMovie(def.get_ptr(), path);
    return def;
}

SpriteInstance* SwfRootLayer::GetTempSprite() const { return m_tempSprite.get_ptr(); }

Point SwfRootLayer::toSwfPoint(const engine::Point& location) const {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Size design = view ? view->getDesignResolutionSize() : engine::Size();
    Root* root = m_fx.getRoot();
    // Without a root or a design size there is nothing to scale by, so only y is flipped; this
    // also keeps the divisions below away from zero.
    if (!root || design.width <= 0 || design.height <= 0) return Point(location.x, design.height - location.y);
    const Root::Area& viewport = root->getViewport();
    // With a 960 x 640 design and a 480 x 320 viewport at 0, 0, a touch at (240, 480) gives x =
    // 240 * 0.5 = 120 and y = (640 - 480) * 0.5 = 80.
    return Point(viewport.x + location.x * (viewport.width / design.width),
                 viewport.y + (design.height - location.y) * (viewport.height / design.height));
}

void SwfRootLayer::passCursor(engine::Touch* touch, bool pressed) {
    const Point p = toSwfPoint(touch->getLocation());
    m_cursor.x = p.m_x;
    m_cursor.y = p.m_y;
    m_cursor.pressed = pressed;
    // The player gets a copy, so m_cursor keeps the pressed state that the next touchMoved passes
    // on.
    RenderFX::Cursor cursor = m_cursor;
    m_fx.updateCursor(cursor, 0);
}

bool SwfRootLayer::touchBegan(engine::Touch* touch, engine::Event*) {
    passCursor(touch, true);
    return true;
}

void SwfRootLayer::touchMoved(engine::Touch* touch, engine::Event*) { passCursor(touch, m_cursor.pressed); }

void SwfRootLayer::touchEnded(engine::Touch* touch, engine::Event*) { passCursor(touch, false); }

void SwfRootLayer::touchCancelled(engine::Touch* touch, engine::Event*) { passCursor(touch, false); }

// The layer asks for one-by-one touches in init, so the set callbacks have nothing to do.
void SwfRootLayer::touchesBegan(engine::TouchSet*, engine::Event*) {}

void SwfRootLayer::touchesMoved(engine::TouchSet*, engine::Event*) {}

void SwfRootLayer::touchesEnded(engine::TouchSet*, engine::Event*) {}

void SwfRootLayer::touchesCancelled(engine::TouchSet*, engine::Event*) {}

void SwfRootLayer::draw(engine::Visitor&) {
    // The movie's listeners may take the layer out of the scene (or empty the scene)
    // during the advance: the layer lives on until the frame's pool drains, since the
    // engine's visit still reads the node after its draw.
    retain();
    autorelease();
    if (m_fx.getRoot()) {
        m_fx.update(engine::Director::getInstance()->getDeltaTime(), false);
        m_fx.render(SCREEN_TYPE_DEFAULT);
        restoreEngineState();
    }
    swapBuffers();
}

}  // namespace swf
