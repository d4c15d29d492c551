#pragma once
// The scene layer through which a Flash movie lives in an engine scene. It embeds the
// player façade, starts the player library with its first movie, advances and draws the
// movie from its own draw callback (the movie's scripts, timers, collection and their Lua
// listeners run there), turns the engine's one-by-one touches into cursor 0 of the movie
// and loads further movie definitions into clips of the running movie.
//
// The library is process-wide: every layer whose LoadRootSWF found it started by layers
// (or started it) counts once, and the last of those destroyed finalizes it. A library
// that someone else started is left to them.

#include "platform/engine/Layer.h"
#include "swf/core/Point.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"
#include "swf/runtime/RenderFX.h"

namespace swf {

class Character;
class MovieDefinition;
class SpriteInstance;

class SwfRootLayer : public engine::Layer {
public:
    // Autoreleased, or null when init fails.
    static SwfRootLayer* create();
    ~SwfRootLayer() override;

    // The window's size, one-by-one touches, touch enabled; false without a director.
    bool init();

    // Starts the library (1024 x 1024 glyph texture, CTextureManager as host, edge
    // anti-aliasing on) and loads the root movie. A movie that loads gets a hidden empty
    // clip "_temp" at depth -1 and one tiny advance, so its first frame has run before the
    // first draw.
    void LoadRootSWF(const char* path);
    // The root movie when it is a clip.
    SpriteInstance* GetRootSprite() const;
    // Another movie's definition, inserted as a library movie of the target when that is
    // a clip (the path is its name there); null when it cannot be read or no movie is
    // loaded. The definition is returned also when it was not inserted: then, unless the
    // player caches definitions, the result is all that holds it.
    smart_ptr<MovieDefinition> LoadSWFMD(const char* path, Character* target);
    RenderFX* GetRoot() { return &m_fx; }
    // The "_temp" clip while it lives.
    SpriteInstance* GetTempSprite() const;
    // The last touch state given to the movie.
    const RenderFX::Cursor& GetCurrCursor() const { return m_cursor; }

    // A touch location (design resolution, origin bottom left) in the root's screen space:
    // the design area scaled onto the root's viewport, y flipped. Under the default
    // viewport that is the movie's own coordinates.
    Point toSwfPoint(const engine::Point& location) const;

    // Every touch that begins on the layer is claimed, wherever it lies.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;
    void touchCancelled(engine::Touch* touch, engine::Event* event) override;
    void touchesBegan(engine::TouchSet* touches, engine::Event* event) override;
    void touchesMoved(engine::TouchSet* touches, engine::Event* event) override;
    void touchesEnded(engine::TouchSet* touches, engine::Event* event) override;
    void touchesCancelled(engine::TouchSet* touches, engine::Event* event) override;

    // The frame: an advance by the director's frame time and the movie's display pass.
    void draw(engine::Visitor& visitor) override;

private:
    SwfRootLayer() = default;
    void passCursor(engine::Touch* touch, bool pressed);

    RenderFX::Cursor m_cursor;
    RenderFX m_fx;
    weak_ptr<SpriteInstance> m_tempSprite;
    // This layer counts among the users of the library the layers started.
    bool m_usesLibrary = false;
};

}  // namespace swf
