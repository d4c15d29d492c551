/*
 * Ties one movie's façade to a menu stack. Frames and unloads run in the base class first and then
 * in the stack, events are routed to menu states, and menu changes pass on the current input
 * behaviour bits. States have to be registered before a menu can be shown by name, since an
 * unknown name changes nothing.
 */
#include "swf/runtime/MenuFX.h"

#include "swf/core/Log.h"

namespace swf {

MenuFX::MenuFX() : m_menus(this) { setEventListener(this); }

// Unloaded here, while the listener part lives.
MenuFX::~MenuFX() { MenuFX::unload(); }

void MenuFX::unload() {
    RenderFX::unload();
    m_menus.clear();
}

void MenuFX::update(float dt, bool fixedStep) {
    RenderFX::update(dt, fixedStep);
    // Seconds become whole milliseconds with the fraction dropped: 0.0167 gives 16.
    m_menus.update(int(dt * 1000));
}

void MenuFX::onEvent(Event& event) {
    if (getDepth() == 0) return;
    if (State* state = getStateHandler(event.target)) state->onEvent(event);
}

void MenuFX::onFSCommand(const char* command, const char* args) {
    if (State* state = getCurrentState()) state->onFSCommand(command, args);
}

// With no menu shown everything passes. Otherwise the state holding the target decides, or the
// current one when the target lies in no stacked menu.
bool MenuFX::canHandleEvent(Event& event) {
    if (getDepth() == 0) return true;
    State* state = getStateHandler(event.target);
    return !state || state->canHandleEvent(event);
}

void MenuFX::setFocusDefault() {
    array<CharacterHandle> buttons;
    if (findCharacters(buttons, getContext(), "btn", FIND_VISIBLE | FIND_ENABLED_CLIPS) > 0)
        setFocus(buttons[0], 0);
    else
        resetFocus(0);
}

void MenuFX::pushMenu(const char* name) { m_menus.setMenu(name, true, getInputBehavior()); }

void MenuFX::switchMenu(const char* name) { m_menus.setMenu(name, false, getInputBehavior()); }

void MenuFX::popMenu() { m_menus.popMenu(getInputBehavior()); }

void MenuFX::popAll() { m_menus.popAll(); }

void MenuFX::registerState(State* state, const char* clipName) {
    if (!state) return;
    state->owner = this;
    m_menus.add(state);
    m_menus.attach(state, this, find(clipName ? clipName : state->name.c_str()));
    state->onRegistered();
}

void MenuFX::registerStates(State** states, int count) {
    // Every state is added before the first onRegistered runs, so a callback can look up the
    // others by name. The entries must not be null.
    for (int i = 0; i < count; ++i) {
        states[i]->owner = this;
        states[i]->facade = this;
        m_menus.add(states[i]);
    }
    for (int i = 0; i < count; ++i) {
        State* state = states[i];
        const CharacterHandle clip = find(state->name.c_str());
        if (!clip.isValid()) {
            logError("menu %s not found\n", state->name.c_str());
            // The state stays registered, but without a clip or its onRegistered call.
            continue;
        }
        m_menus.attach(state, this, clip);
        state->onRegistered();
    }
    array<CharacterHandle> buttons;
    // Not limited to visible clips, because attach has just hidden the menus.
    findCharacters(buttons, getRootHandle(), "btn", FIND_CLIPS);
    for (int i = 0; i < buttons.size(); ++i) buttons[i].setEnabled(true);
}

}  // namespace swf
