#pragma once
// The player façade of a menu screen built as one movie: each menu is a movie clip of the
// movie, described by a game-supplied state, and the menus shown form a stack (see
// MenuStack). The façade is its own listener: input events go to the state of the menu
// that holds the touched object, fscommands to the current menu's. The input behaviour
// bits 0x1, 0x2, 0x4 and 0x10 also rule the menus (MenuStack::Behavior).

#include "swf/runtime/MenuStack.h"
#include "swf/runtime/RenderFX.h"

namespace swf {

class MenuFX : public RenderFX, public RenderFX::EventListener {
public:
    class State : public MenuStack::State {
    public:
        MenuFX* owner = nullptr;

    protected:
        explicit State(const char* name) : MenuStack::State(name) {}
    };

    MenuFX();
    // Forgets the menus (the states are not destroyed) and unloads.
    ~MenuFX() override;

    // Unloads, then forgets the menus.
    void unload() override;
    // The frame, then the menus' updates with the elapsed milliseconds and the hiding of
    // the menus done with their "hide".
    void update(float dt, bool fixedStep = false) override;

    // The listener part.
    void onEvent(Event& event) override;
    void onFSCommand(const char* command, const char* args) override;
    bool canHandleEvent(Event& event) override;

    // Controller 0's focus goes to the first visible, enabled object under the context
    // whose name contains "btn"; none: no focus.
    virtual void setFocusDefault();
    virtual void pushMenu(const char* name);
    virtual void switchMenu(const char* name);
    virtual void popMenu();
    void popAll();

    // The clip is found by the name (null: the state's name) and hidden.
    void registerState(State* state, const char* clipName = nullptr);
    // Each state's clip by its name ("menu %s not found" logged for a missing one); then
    // every movie clip whose name contains "btn" is enabled.
    void registerStates(State** states, int count);

    State* getState(const char* name) const { return static_cast<State*>(m_menus.getState(name)); }
    State* getCurrentState() const { return static_cast<State*>(m_menus.getCurrentState()); }
    bool isStateInStack(const State* state) const { return m_menus.isStateInStack(state); }
    int getDepth() const { return m_menus.getDepth(); }
    State* getStateHandler(const CharacterHandle& object) const { return getStateHandler(object.getCharacter()); }
    State* getStateHandler(Character* object) const {
        return static_cast<State*>(m_menus.getStateHandler(object));
    }

private:
    MenuStack m_menus;
};

}  // namespace swf
