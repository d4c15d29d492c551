#pragma once
// The stage root of one loaded movie: the root movie clip and its frame size, the list of
// objects that want a per-frame advance, the local-connection channel, the marking of the
// collector's roots, the 3D camera distance, the last mouse state and the drag record of
// the object that follows the mouse, the transforms of 3D picking, and the queue of
// ActionScript 3 Loader requests. The player keeps a weak reference to its current root.

#include "swf/core/Array.h"
#include "swf/core/Character.h"
#include "swf/core/Color.h"
#include "swf/core/Hash.h"
#include "swf/core/Listener.h"
#include "swf/core/LocalConnectionManager.h"
#include "swf/core/Matrix.h"
#include "swf/core/RefCounted.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/TransformStack.h"
#include "swf/core/WeakPtr.h"
#include "swf/vm/ASLoaderManager.h"

namespace swf {

class ASBitmapData;
class ASObject;
class MovieDefImpl;
class Player;
struct Rect;
struct vector3df;

// How the movie frame is fitted into the host's viewport.
enum ScaleMode { SCALE_EXACTFIT = 0, SCALE_NOBORDER = 1, SCALE_SHOWALL = 2, SCALE_NOSCALE = 3 };
// Where show-all places the frame in the viewport (bits; 0 centres it).
enum AlignMode { ALIGN_BOTTOM = 0x01, ALIGN_TOP = 0x02, ALIGN_LEFT = 0x10, ALIGN_RIGHT = 0x20 };

class Root : public RefCounted {
public:
    // A rectangle by its corner and size, in screen pixels.
    struct Area {
        float x = 0;
        float y = 0;
        float width = 0;
        float height = 0;

        Area() = default;
        Area(float ax, float ay, float aw, float ah) : x(ax), y(ay), width(aw), height(ah) {}
        bool operator==(const Area& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    };

    // Becomes the player's current root.
    explicit Root(Player* player);
    // The root of a running movie: it keeps the definition, takes its frame size, sets
    // the camera's field of view to 55 degrees and the viewport to the frame size.
    Root(Player* player, MovieDefImpl* movie);
    ~Root() override;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    Player* getPlayer() const { return m_player.get_ptr(); }
    MovieDefImpl* getMovieDefinition() const { return m_movie.get_ptr(); }
    // The player keeps its current root weakly: a root whose movie a script replaced
    // keeps the root that took its place, for as long as its own owner holds it.
    Root* getSuccessor() const { return m_successor.get_ptr(); }
    void setSuccessor(Root* root) { m_successor = root; }
    Character* getRootMovie() const { return m_rootMovie.get_ptr(); }
    void setRootMovie(Character* movie);
    // ActionScript 2: the root movie. ActionScript 3: the player's stage object when it is
    // a display object.
    ASObject* getStage() const;

    Listener& getListener() { return m_listener; }
    LocalConnectionManager& getLocalConnectionManager() { return m_localConnections; }
    ASLoaderManager& getLoaderManager() { return m_loaderManager; }

    // The frame step (RootAdvance.cpp), once per host frame with the elapsed seconds: the
    // listeners, local connections and loader queue, then a movie frame when one is due
    // (the first one also runs the root movie's init actions, constructor and onLoad), the
    // collector's marking at most once per interval and a sweep slice of about the budget
    // (a whole collection when the heap outgrew the last one, see getCollectorFloor).
    // By default a call runs at most one frame and drops the backlog; with fixedStep it
    // catches up, one stage advance of exactly one period per elapsed period.
    void advance(float deltaSeconds, bool fixedStep = false);
    bool isFirstFrameDone() const { return m_firstFrameDone; }
    float getFrameRate() const;
    // Accepted only from 1 to 120 frames per second; the accumulated time stays.
    void setFrameRate(float framesPerSecond);
    float getFramePeriod() const { return m_framePeriod; }
    float getFrameTime() const { return m_frameTime; }
    int getMovieVersion() const;
    // Applies name=value pairs separated by ',' to the root movie as string members
    // (through a standard member where the name is one); a pair without '=' ends the
    // list.
    void setFlashVars(const String& flashVars);
    // The collector's pacing: a sweep slice's budget and the time between markings, in
    // milliseconds (an interval of 0 or less turns marking off).
    int getCollectorBudget() const { return m_collectorBudget; }
    void setCollectorBudget(int milliseconds) { m_collectorBudget = milliseconds; }
    int getCollectorInterval() const { return m_collectorInterval; }
    void setCollectorInterval(int milliseconds) { m_collectorInterval = milliseconds; }
    // A frame after which the heap holds more objects than this and more than twice what
    // the last completed sweep left opens a collection and runs it to its end, so that a
    // movie allocating faster than the slices sweep cannot grow without bound.
    int getCollectorFloor() const { return m_collectorFloor; }
    void setCollectorFloor(int objects) { m_collectorFloor = objects; }
    bool isAutoLoadGlyphs() const { return m_autoLoadGlyphs; }
    void setAutoLoadGlyphs(bool enabled) { m_autoLoadGlyphs = enabled; }
    // The cursor the façade delivered last, in screen pixels, and its input controller.
    void setLastCursor(float x, float y, int controller) {
        m_cursorX = x;
        m_cursorY = y;
        m_cursorController = controller;
    }
    float getLastCursorX() const { return m_cursorX; }
    float getLastCursorY() const { return m_cursorY; }
    int getActiveController() const { return m_cursorController; }

    // Opens a collection epoch on the player and marks the roots: the listeners, the
    // local connections, the shared events, the stage, the player's Stage object, the
    // global object and the BitmapData objects waiting to render. The sweep
    // follows through the player's clearGarbage.
    void beginCollection();

    // The root movie's frame size in whole pixels.
    int getMovieWidth() const { return m_movieWidth; }
    int getMovieHeight() const { return m_movieHeight; }
    void setMovieSize(int width, int height) {
        m_movieWidth = width;
        m_movieHeight = height;
    }
    // The definition's frame rectangle in pixels; without a definition, 0 to the movie
    // size.
    Rect getFrameRect() const;
    // Sets the frame's right and bottom edges to the size (each side kept within 0 to
    // 65,536 pixels) and rebuilds the matrices.
    void setStageSize(int width, int height);

    // Distance of the 3D camera: the frame's right edge over tan(fov / 2); 0 until set.
    float getCameraDistance() const { return m_cameraDistance; }
    float getCameraFOV() const { return m_cameraFOV; }
    void setCameraFOV(float fov);
    // Perspective projection of a point of a 3D display object onto the frame.
    void projectPosition(const vector3df& position, Point* out) const;
    // The transforms of the 3D containers that the picking of a touch passes through,
    // apart from the render handler's.
    TransformStack& getHitTestStack() { return m_hitTestStack; }

    // The display pass (RootDisplay.cpp): beginDisplay, the stage draws itself,
    // endDisplay. Nothing for an invisible root movie; a frame of zero width or height
    // is not drawn (one log line).
    void display();
    // Renders the pending BitmapData draws, then sets up the render handler for a frame:
    // the camera over the frame size, the pixel
    // scales, blend mode 0, the player context and the handler's beginDisplay with the
    // background, the viewport and the part of movie space that the viewport shows.
    void beginDisplay();
    // Draws the deferred texts, then closes the handler's frame.
    void endDisplay();
    void flushBufferedText();
    // The on-screen keyboard's hook at the end of each pass: nothing to draw here.
    void renderVirtualKeyboard() {}

    // The host's viewport in screen pixels. An unchanged rectangle is ignored (also when
    // only the mode differs); otherwise the bounds follow, and an ActionScript 3 stage is
    // sent "resize".
    void setDisplayViewport(float x, float y, float width, float height, ScaleMode mode);
    // Fits the frame into the rectangle by the scale mode (stored) and the align mode.
    // When the bounds change the pixel scale and matrices follow, and an ActionScript 2
    // movie's _global gets a new "Viewport" object (xMin, yMin, xMax, yMax of the
    // viewport in movie pixels).
    void setDisplayBounds(float x, float y, float width, float height, ScaleMode mode);
    void setDisplayBounds(float x, float y, float width, float height);
    // Recomputes the bounds from the current ones with the new align bits.
    void setAlignMode(int alignMode);
    int getAlignMode() const { return m_alignMode; }
    ScaleMode getScaleMode() const { return static_cast<ScaleMode>(m_scaleMode); }
    // Rebuilds the screen-to-movie matrix from the bounds and the orientation.
    void updateMatrices();
    // A screen point into movie pixels, in place.
    void screenToLogical(Point& point) const;
    // A movie point into the render handler's projection space, in place.
    void logicalToScreenInternal(Point& point) const;
    float getPixelScale() const { return m_pixelScale; }
    const Area& getViewport() const { return m_viewport; }
    const Area& getDisplayBounds() const { return m_bounds; }

    void setBackgroundColor(const Color& color) { m_background = color; }
    const Color& getBackgroundColor() const { return m_background; }
    float getBackgroundAlpha() const { return m_background.m_a / 255.0f; }

    // While text buffering is on, edit texts queue themselves here (unless the list is
    // being flushed) and are drawn at the end of the pass.
    bool isTextBufferingEnabled() const { return m_textBuffering; }
    void setTextBufferingEnabled(bool enabled) { m_textBuffering = enabled; }
    bool isFlushingText() const { return m_textFlushing; }
    void deferText(Character* text);

    // A BitmapData with draws to render: kept (once, however often it is named) until the
    // next beginDisplay renders its queue.
    void notifyBitmapDataRendering(ASBitmapData* bitmapData);
    int getPendingBitmapDataCount() const { return m_pendingBitmapData.size(); }

    // The last mouse position in pixels and the button state.
    void notifyMouseState(int x, int y, int buttons);
    void getMouseState(int* x, int* y, int* buttons) const;

    // Ends a running drag, then records the new one with its offset not yet taken and
    // marks the character and its ancestors as needing an advance. The bounds are x min,
    // y min, x max, y max in the parent's coordinates.
    void startDrag(Character* character, bool lockCenter, bool bounded, const Rect& bounds);
    void stopDrag();
    const Character::DragState& getDragState() const { return m_dragState; }
    void setDragState(const Character::DragState& state) { m_dragState = state; }

private:
    // The render handler's orientation (0 without one) and the frame size it sees: the
    // frame's width and height, swapped for a quarter turn.
    static int getOrientation();
    void getOrientedFrameSize(float* width, float* height) const;
    // The frame has no area: the bounds are not computed and nothing is drawn.
    bool isFrameEmpty() const;
    void publishViewport();
    void renderPendingBitmapData();

    smart_ptr<MovieDefImpl> m_movie;
    smart_ptr<Root> m_successor;
    smart_ptr<Character> m_rootMovie;
    Listener m_listener;
    LocalConnectionManager m_localConnections;
    ASLoaderManager m_loaderManager;
    weak_ptr<Player> m_player;
    int m_movieWidth = 0;
    int m_movieHeight = 0;
    Area m_viewport = Area(0, 0, 1, 1);
    Area m_bounds;
    float m_pixelScale = 1.0f;
    float m_cameraFOV = 55.0f;
    float m_cameraDistance = 0;
    TransformStack m_hitTestStack;
    Matrix m_screenToLogical;
    int m_scaleMode = SCALE_EXACTFIT;
    int m_alignMode = 0;
    Color m_background = Color(0, 0, 0, 255);
    bool m_textBuffering = false;
    bool m_textFlushing = false;
    bool m_emptyFrameLogged = false;
    array<smart_ptr<Character>> m_deferredTexts;
    hash<ASBitmapData*, smart_ptr<ASBitmapData>> m_pendingBitmapData;
    int m_mouseX = 0;
    int m_mouseY = 0;
    int m_mouseButtons = 0;
    Character::DragState m_dragState;

    // Frame timing and the collector's pacing (seconds unless named otherwise).
    bool m_firstFrameDone = false;
    bool m_autoLoadGlyphs = false;
    float m_frameTime = 1.0f;
    float m_framePeriod = 1.0f / 30.0f;
    float m_collectorCountdown = 0;
    int m_collectorBudget = 10;
    int m_collectorInterval = 2000;
    int m_collectorFloor = 100000;
    float m_cursorX = 0;
    float m_cursorY = 0;
    int m_cursorController = 0;
};

}  // namespace swf
