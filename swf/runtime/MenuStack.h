#pragma once
// The menu machinery that MenuFX and Layer share: menus registered by name, each a movie
// clip described by a game-supplied state, and the stack of menus shown, the last one
// current. Pushing, switching and popping shows, hides and animates the clips through
// their labels ("show", "hide", "focus_in", "focus_out"), moves controller 0's focus in
// the façade that holds a menu's clip, and calls the states back. Menus whose "hide" has
// played to its end are hidden by update, though not while their façade still waits to
// deliver a "clicked" event.
//
// A stack with a context owner makes the current menu's clip that façade's context (the
// root movie when none is current); a stack without one leaves every context alone.

#include "swf/core/Array.h"
#include "swf/core/String.h"
#include "swf/runtime/CharacterHandle.h"
#include "swf/runtime/RenderFX.h"

namespace swf {

class Character;

class MenuStack {
public:
    // Behaviour bits (MenuFX reads them from its input behaviour, Layer keeps its own).
    enum Behavior {
        // The focus a menu had when it was covered comes back when it is current again.
        MENU_RESTORE_FOCUS = 0x1,
        // The focus stays when menus change.
        MENU_KEEP_FOCUS = 0x2,
        // Covered menus' clips are disabled, the current one's enabled.
        MENU_DISABLE_COVERED = 0x4,
        // No frame labels are played.
        MENU_NO_LABELS = 0x10,
    };

    // One menu. Games derive from MenuFX::State or Layer::State and override the calls
    // they want; the defaults do nothing and accept every event.
    class State {
    public:
        enum Phase {
            PHASE_NONE = 0,
            PHASE_PUSHED = 1,
            // Its "hide" is playing (or it was popped): hidden once the clip stops.
            PHASE_HIDING = 2,
            PHASE_RESUMED = 3,
            // Covered, its "focus_out" playing; it stays visible.
            PHASE_COVERED = 4,
        };

        virtual ~State();
        virtual void onRegistered();
        virtual void onEnter();
        virtual void onExit();
        virtual void onActivate();
        virtual void onDeactivate();
        // Elapsed milliseconds: the current menu, and the visible menus below it.
        virtual void updateActive(int elapsed);
        virtual void updateBackground(int elapsed);
        // Input events and fscommands routed to the menu (by MenuFX).
        virtual void onEvent(RenderFX::Event& event);
        virtual void onFSCommand(const char* command, const char* args);
        virtual bool canHandleEvent(RenderFX::Event& event);

        // The menu's name, also the default name of its clip.
        String name;
        CharacterHandle clip;
        // Controller 0's focus when the menu was covered.
        CharacterHandle savedFocus;
        int phase = PHASE_NONE;
        // The façade whose movie holds the clip: its focus is the menu's.
        RenderFX* facade = nullptr;

    protected:
        explicit State(const char* name);
    };

    explicit MenuStack(RenderFX* contextOwner) : m_contextOwner(contextOwner) {}
    MenuStack(const MenuStack&) = delete;
    MenuStack& operator=(const MenuStack&) = delete;

    // Registration: appended to the menus; then the clip found in the façade is stored
    // and hidden.
    void add(State* state) { m_states.push_back(state); }
    void attach(State* state, RenderFX* facade, const CharacterHandle& clip);

    // The first menu of that name, or null; by registration order (null outside).
    State* getState(const char* name) const;
    State* getState(int index) const;
    int getStateCount() const { return m_states.size(); }
    State* getCurrentState() const { return m_stack.size() > 0 ? m_stack[m_stack.size() - 1] : nullptr; }
    int getDepth() const { return m_stack.size(); }
    bool isStateInStack(const State* state) const;
    // From the top of the stack down, the first menu whose clip is the object or one of
    // its ancestors; the current menu when none.
    State* getStateHandler(Character* object) const;

    // The menu of that name over the current one (push), or in its place.
    void setMenu(const char* name, bool push, int behavior);
    // The current menu leaves, the one below becomes current again. Nothing when empty.
    void popMenu(int behavior);
    // Every menu leaves (exit only).
    void popAll();
    // The menus' updates, then the menus done hiding are hidden.
    void update(int elapsed);
    // Forgets every menu (the states are not destroyed); clips of a façade that goes.
    void clear();
    void forgetFacade(RenderFX* facade);

private:
    void setContext(const CharacterHandle& clip);
    void resetContext();
    static void resetFocus(State* state);
    void removeTop() { m_stack.resize(m_stack.size() - 1); }

    RenderFX* m_contextOwner;
    array<State*> m_states;
    array<State*> m_stack;
};

}  // namespace swf
