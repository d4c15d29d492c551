#pragma once
// The player façade: through it the host layer and the scripts run one Flash movie. It
// creates the player and loads the root movie, advances and draws it once per engine
// frame, takes the pointer state of up to four controllers, finds display objects by name
// or path, preloads glyphs and passes what the movie tells its host (fscommands, class
// initialisations, input events) to an event listener.
//
// A listener may load another movie while the façade is inside update, render or
// updateCursor: those calls hold the player and the root they started with, so nothing
// is freed under them. One may even end the façade inside update: after the advance,
// update touches nothing of a façade that its player no longer names.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/PinnedPtr.h"
#include "swf/core/Point.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/String.h"
#include "swf/core/WeakPtr.h"
#include "swf/runtime/CharacterHandle.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"

namespace swf {

class ASClass;
class ASEvent;
class ASObject;
class Character;
struct Filter;
class Player;
class PlayerContext;
struct FunctionCall;
struct Size;

class RenderFX {
public:
    // The pointer state the host passes for a controller: the position in the root's
    // screen space and whether it is pressed.
    struct Cursor {
        float x = 0;
        float y = 0;
        bool pressed = false;

        Cursor() = default;
        Cursor(float ax, float ay, bool apressed) : x(ax), y(ay), pressed(apressed) {}
    };

    // One pointer's input state. The objects are pinned while held: the collector never
    // cuts what they reach under the controller.
    struct Controller {
        Cursor cursor;
        pinned_ptr<Character> focus;
        // What was under the pointer at the last update.
        pinned_ptr<Character> hovered;
        // An object whose "clicked" event waits for its animation to stop.
        pinned_ptr<Character> pendingClicked;
        // Held down now, and where the current press began.
        pinned_ptr<Character> pressed;
        pinned_ptr<Character> pressTarget;
        bool enabled = true;

        Controller();
        ~Controller();
        // Lets go of the five objects.
        void release();
    };

    enum EventType {
        EVENT_FOCUS_IN = 0,
        EVENT_FOCUS_OUT = 1,
        EVENT_PRESS = 3,
        EVENT_MOVE_PRESSED = 4,
        EVENT_RELEASE = 5,
        EVENT_RELEASE_OUTSIDE = 6,
        EVENT_CLICK = 7,
        EVENT_ROLL_OVER = 8,
        EVENT_ROLL_OUT = 9,
        EVENT_DRAG_OVER = 10,
        EVENT_DRAG_OUT = 11,
        EVENT_MOUSE_MOVE = 12,
        EVENT_CLICKED = 13,
    };

    // An input event as the listener and the delivery see it.
    struct Event {
        int type = 0;
        Character* target = nullptr;
        int controller = 0;
        // Set by a listener to stop further delivery.
        bool handled = false;
        float localX = 0;
        float localY = 0;
        bool pressed = false;
        // In movie coordinates.
        float x = 0;
        float y = 0;
        bool buttonDown = false;
    };

    // Input behaviour bits (see setInputBehavior):
    // - PRESS_ON_FOCUS: a press acts on the focused object even over nothing, a release
    //   counts as inside anywhere, and focus stays when the pointer rests over nothing;
    // - HIT_FROM_ROOT: hit tests start at the root movie instead of the context object;
    // - FOCUS_ON_PRESS: focus moves only on a press (or a drag under FOCUS_FOLLOWS_DRAG),
    //   instead of following the object under the pointer whenever nothing is held;
    // - FLASH: plain Flash behaviour: no frame labels, no focus events, no moves while
    //   pressed, and "clicked" follows the release at once;
    // - FOCUS_FOLLOWS_DRAG: while the pointer moves pressed, focus follows it;
    // - WAIT_FOR_CLICKED: a controller with a "clicked" event pending ignores input.
    enum InputBehavior {
        INPUT_PRESS_ON_FOCUS = 0x1,
        INPUT_HIT_FROM_ROOT = 0x2,
        INPUT_FOCUS_ON_PRESS = 0x8,
        INPUT_FLASH = 0x10,
        INPUT_FOCUS_FOLLOWS_DRAG = 0x20,
        INPUT_WAIT_FOR_CLICKED = 0x40,
    };

    // findCharacters filters.
    enum FindFlags {
        FIND_VISIBLE = 0x1,
        FIND_ENABLED_CLIPS = 0x2,
        FIND_NAMED = 0x4,
        FIND_CLIPS = 0x8,
        FIND_EXACT_NAME = 0x40,
    };

    // traceHierarchy filters.
    enum TraceFlags { TRACE_VISIBLE = 0x1, TRACE_NEEDS_ADVANCE = 0x20 };

    static constexpr int kControllerCount = 4;

    // What the host hears from the movie; the defaults do nothing and accept every event.
    class EventListener {
    public:
        virtual ~EventListener();
        virtual void onEvent(Event& event);
        virtual void onFSCommand(const char* command, const char* args);
        virtual bool canHandleEvent(Event& event);
        virtual void onClassInitialized(ASClass* cls);
    };

    RenderFX();
    // Unloads.
    virtual ~RenderFX();
    RenderFX(const RenderFX&) = delete;
    RenderFX& operator=(const RenderFX&) = delete;

    // Life. load creates a player on the context (null: the library's default one), owned
    // by this façade, sets its work directory to the path up to and including its last
    // '/' or '\' (a bare name leaves it), loads the file and keeps its root; a movie
    // loaded already is unloaded first. Without a root (the file failed) the façade has
    // no movie: update and render do nothing and input is only stored.
    virtual void load(const char* path, PlayerContext* context = nullptr);
    // Resets the render handler, lets the controllers go, then the root and the player
    // (whose façade pointer is cleared).
    virtual void unload();
    // One advance of the root, then the deferred "clicked" events.
    virtual void update(float dt, bool fixedStep = false);
    // One pointer state of a controller (0 to 3): the root records and maps it, hears the
    // mouse state, and the object under it is hit-tested; focus moves, the labels
    // "pressed", "released", "clicked", "focus_in" and "focus_out" play and the events
    // reach the listener and the movie (see InputBehavior). Listeners may remove objects,
    // move focus or load another movie meanwhile: once the movie was replaced nothing
    // more is delivered.
    virtual void updateCursor(Cursor& cursor, int controller);
    // The listener's onClassInitialized (run by ASClass::initialize).
    virtual void notifyClassInitialized(ASClass* cls);
    // On: the behaviour is saved and becomes plain Flash (already so: nothing). Off: the
    // behaviour saved by an earlier forcing comes back (and stays saved).
    virtual void forceFlashInputBehavior(bool on);

    // Draws the player's current root with the screen type set in the render handler.
    void render(ScreenType screen = SCREEN_TYPE_DEFAULT);
    // Around extra drawing inside the movie's frame.
    void beginDisplay();
    void endDisplay();

    // Access.
    Root* getRoot() const { return m_root.get_ptr(); }
    Player* getPlayer() const { return m_player.get_ptr(); }
    const String& getPath() const { return m_path; }
    CharacterHandle getRootHandle() const;
    CharacterHandle getStage() const;
    CharacterHandle getContext() const { return m_context; }
    void setContext(const CharacterHandle& context) { m_context = context; }
    weak_ptr<ASClass> findClass(const char* package, const char* name) const;
    // Null drops the notifications.
    void setEventListener(EventListener* listener) { m_listener = listener; }
    EventListener* getEventListener() const { return m_listener; }
    // An fscommand of the movie, for the listener.
    void notifyFSCommand(const char* command, const char* args);

    // Input.
    // Index 0 to 3 (others are refused: null, nothing).
    Controller* getController(int index);
    void setControllerEnabled(int index, bool enabled);
    void setInputBehavior(int bits) { m_inputBehavior = bits; }
    int getInputBehavior() const { return m_inputBehavior; }
    void setInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    bool isInputEnabled() const { return m_inputEnabled; }
    // Whether any controller has a "clicked" event waiting.
    bool hasPendingClicked() const;
    // The listener's onEvent, then (unless it handled the event) the movie: an
    // ActionScript 3 movie gets the player's shared MouseEvent through the capture phase,
    // an ActionScript 2 movie a call of the target's handler method.
    void sendEvent(Event& event);
    // The capture listeners of the target's ancestors, outermost first, while the event
    // propagates, then the target's own dispatch (with its Lua listeners and bubbling).
    void dispatchCaptureEvent(ASEvent* event, Character* target);
    // Moves the controller's focus: "focus_out" and focus out to the old object (when
    // enabled), its onLostFocus, the new one's onGotFocus, then "focus_in" and focus in
    // when the listener accepts them, else no focus. Nothing when the focus is the object.
    void setFocus(const CharacterHandle& handle, int controller);
    // No focus, and nothing held down.
    void resetFocus(int controller);
    // Movie coordinates in the object's own (through the inverse of its world matrix).
    Point getLocalPosition(Character* object, float x, float y) const;
    // The native behind the script function forceFlashInputBehavior(on): forces the
    // behaviour of the calling script's façade; any other argument count does nothing.
    static void NativeForceFlashInputBehavior(const FunctionCall& call);

    // Display settings of the player's current root and the render handler.
    void setViewport(int x, int y, int width, int height, ScaleMode mode = SCALE_EXACTFIT);
    void setBounds(int x, int y, int width, int height, ScaleMode mode = SCALE_EXACTFIT);
    void setStageSize(int width, int height);
    void setOrientation(OrientationMode orientation);
    float getViewportWidth() const;
    float getViewportHeight() const;
    float getBoundWidth() const;
    float getBoundHeight() const;
    int getMovieWidth() const;
    int getMovieHeight() const;
    void logicalToScreen(Point& point) const;
    void setGarbageCollectorTime(int milliseconds);
    void setGarbageCollectorIntervalTime(int milliseconds);
    void setTextBufferingEnabled(bool enabled);
    void setAutoLoadGlyphsEnabled(bool enabled);
    void setRenderCachingEnabled(bool enabled);
    void setCullingEnabled(bool enabled);
    void flushBufferedText();

    // Search. findTarget tries, in order, the target path from start, the target path from
    // the root movie, a breadth-first name search from start and one from the root movie;
    // null or empty paths give null. A dotted name matches its segments at any depth below
    // the previous match; the shallowest match wins, then the first in display order.
    Character* findTarget(const char* path, Character* start = nullptr);
    CharacterHandle find(const char* path, const CharacterHandle& start = CharacterHandle());
    // Empties out, then lists the objects under start (itself included) in depth-first
    // pre-order: with a pattern those whose name contains it (equals it under
    // FIND_EXACT_NAME), filtered by the FindFlags. Returns the count.
    int findCharacters(array<CharacterHandle>& out, const CharacterHandle& start, const char* pattern, int flags);

    // Glyphs, rendered into the glyph atlas ahead of their first drawing: the codes (or the
    // UTF-8 text's) in the font of that name, style and pixel size, through the filter
    // when given; the count of codes, 0 for an empty text. The handle form preloads the
    // text of every text field under the handle (empty: the root movie) and gives 1.
    int preloadGlyphs(const uint16_t* codes, int count, const char* fontName, int size, bool bold, bool italic,
                      const Filter* filter = nullptr);
    int preloadGlyphs(const char* utf8Text, const char* fontName, int size, bool bold, bool italic,
                      const Filter* filter = nullptr);
    int preloadGlyphs(const CharacterHandle& start);

    // Diagnostics: the display tree below start (null: the root movie) to the player log;
    // a password field's text shows as stars.
    void traceHierarchy(Character* start, int flags, int depth = 0);
    void traceHierarchy(const CharacterHandle& start, int flags);

    // Textures of the root movie's bitmaps: released, or made (and with draw, drawn once
    // inside a display pass of their own).
    void unloadTextures();
    void forceTexturesToVRAM(bool draw);
    // Every top-level movie of the player's library that exports a bitmap under the name
    // takes the host texture for it (and its size when given).
    void replaceTexture(const char* exportName, TextureHandle texture, const Size* size);

protected:
    // Whether the object has a script method of that name (a handler a movie defines).
    static bool hasScriptMethod(ASObject* object, const char* name);

private:
    struct DepthSearchEntry {
        Character* object;
        const char* path;
    };

    // The input half (RenderFXInput.cpp).
    Character* hitTest(Root* root, Character* start, const Point& point);
    Event makeEvent(int type, Character* target, int controller, const Point& point, bool pressed) const;
    // Delivers the event when the listener accepts it (no listener accepts all).
    bool accepts(Event& event);
    void deliverPendingClicked();
    // Whether the object still hangs in the display tree of the movie.
    bool isOnStage(Character* object) const;

    Character* searchByName(Character* start, const char* path);
    void collectCharacters(array<CharacterHandle>& out, Character* object, const char* pattern, int flags);
    Character* rootMovie() const;
    // The player's current root (a script may have replaced the root movie).
    Root* currentRoot() const;

    // The breadth-first name search's queue, kept between searches.
    array<DepthSearchEntry> m_searchEntries;
    smart_ptr<Player> m_player;
    smart_ptr<Root> m_root;
    CharacterHandle m_context;
    String m_path;
    int m_savedInputBehavior = 0;
    bool m_inputBehaviorSaved = false;
    Controller m_controllers[kControllerCount];
    bool m_inputEnabled = true;
    int m_inputBehavior = 0;
    EventListener m_defaultListener;
    EventListener* m_listener;
};

}  // namespace swf
