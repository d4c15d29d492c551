#pragma once
// The player façade with game hooks: its own event listener, plain Flash input on
// controller 0 only, and script functions that ask the game for sounds, localised
// strings and the language, key and cursor states and stored game data, preload glyphs
// and give the viewport. The hooks do nothing here; a game derives from FlashFX and
// overrides them. An ActionScript 3 movie reaches the same natives through the static
// methods of its classes of the package "tovek.extensions", replaced when each class is
// initialised.

#include "swf/core/ASValue.h"
#include "swf/core/PinnedPtr.h"
#include "swf/runtime/RenderFX.h"

namespace swf {

class ASObject;

class FlashFX : public RenderFX, public RenderFX::EventListener {
public:
    // A sound to start or stop: its name (null when the script gave none), a number
    // (the volume, 1 by default) and a flag (false by default).
    struct SoundEvent {
        const char* name = nullptr;
        float volume = 1.0f;
        bool flag = false;
    };
    // What a key-state request or notice carries.
    struct KeyState {
        int key = 0;
        int modifier = 0;
        int state = 0;
    };
    struct ControllerState {
        int controller = 0;
        bool connected = false;
    };
    // A script value a game-data hook reads or fills in.
    struct Data {
        ASValue value;
    };

    FlashFX();
    ~FlashFX() override;

    // Forgets the cursor-state objects, then unloads.
    void unload() override;
    // Then, in an ActionScript 2 movie, "onReceiveCursorState"(controller, pressed) on the
    // root movie when the controller's pressed flag changed.
    void updateCursor(Cursor& cursor, int controller) override;

    // The hooks; the defaults answer false, null or 0.
    virtual bool startSound(const SoundEvent& sound);
    virtual bool stopSound(const SoundEvent& sound);
    virtual const char* getString(const char* first, const char* second);
    virtual bool setLanguage(const char* language);
    virtual int getKeyState(const KeyState& key);
    // The controller's pointer in movie coordinates as the members x, y and state (the
    // pressed flag) of one object per controller, the same object on every call. Null in
    // an ActionScript 3 movie, without a movie and for a controller outside 0 to 3.
    virtual ASObject* getCursorState(int controller);
    virtual bool getGameData(const char* name, Data& data);
    virtual bool setGameData(const char* name, Data& data);

    // The listener part: nothing, every event accepted; class initialisations of the
    // package "tovek.extensions" get their static methods replaced.
    void onEvent(Event& event) override;
    void onFSCommand(const char* command, const char* args) override;
    bool canHandleEvent(Event& event) override;
    void onClassInitialized(ASClass* cls) override;

    // Notices to the root movie: "onReceiveKeyState"(key, modifier, state) and
    // "onReceiveControllerState"(controller, connected).
    void sendKeyState(const KeyState& key);
    void sendControllerState(const ControllerState& state);

    // The script functions. Each acts for the FlashFX that owns the calling script's
    // player; under any other owner the result stays undefined.
    static void NativePlaySound(const FunctionCall& call);
    static void NativeStopSound(const FunctionCall& call);
    static void NativeGetString(const FunctionCall& call);
    static void NativeSetLanguage(const FunctionCall& call);
    static void NativePreloadGlyphs(const FunctionCall& call);
    static void NativeGetKeyState(const FunctionCall& call);
    static void NativeGetCursorState(const FunctionCall& call);
    static void NativeGetGameData(const FunctionCall& call);
    static void NativeSetGameData(const FunctionCall& call);
    static void NativeGetViewportBounds(const FunctionCall& call);
    static void NativeAssert(const FunctionCall& call);

private:
    void forgetCursorStates();
    // The root movie's script method of that name, when it has one.
    void invokeRootHandler(const char* name, const ASValue* args, int count);

    // The interned member names of the cursor states ("x", "y", "state").
    const String* m_names[3] = {nullptr, nullptr, nullptr};
    pinned_ptr<ASObject> m_cursorStates[kControllerCount];
};

}  // namespace swf
