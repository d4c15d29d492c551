/*
 * Keeps the registered states in one list and the shown menus in another, whose last entry is the
 * current menu. Showing, covering and popping a menu runs its callbacks, plays a timeline label
 * and sets a phase; the per-frame update later hides the clips left in the hiding phase. A state
 * must be added and attached before it is shown. Both lists hold borrowed pointers, and callbacks
 * may change the stack, so the top is compared again before it is removed.
 */
#include "swf/runtime/MenuStack.h"

#include <cstring>

#include "swf/core/Character.h"

namespace swf {

MenuStack::State::State(const char* stateName) : name(stateName ? stateName : "") {}

MenuStack::State::~State() = default;

void MenuStack::State::onRegistered() {}

void MenuStack::State::onEnter() {}

void MenuStack::State::onExit() {}

void MenuStack::State::onActivate() {}

void MenuStack::State::onDeactivate() {}

void MenuStack::State::updateActive(int) {}

void MenuStack::State::updateBackground(int) {}

void MenuStack::State::onEvent(RenderFX::Event&) {}

void MenuStack::State::onFSCommand(const char*, const char*) {}

bool MenuStack::State::canHandleEvent(RenderFX::Event&) { return true; }

void MenuStack::attach(State* state, RenderFX* facade, const CharacterHandle& clip) {
    state->facade = facade;
    state->clip = clip;
    // Stays hidden until setMenu or popMenu shows it.
    state->clip.setVisible(false);
}

MenuStack::State* MenuStack::getState(const char* name) const {
    if (!name) return nullptr;
    for (State* state : m_states)
        if (std::strcmp(state->name.c_str(), name) == 0) return state;
    return nullptr;
}

MenuStack::State* MenuStack::getState(int index) const {
    return index >= 0 && index < m_states.size() ? m_states[index] : nullptr;
}

bool MenuStack::isStateInStack(const State* state) const {
    for (State* stacked : m_stack)
        if (stacked == state) return true;
    return false;
}

// The stack is searched from the top, and for each menu the object's whole parent chain is walked.
// If a menu's clip lies inside another's and both are stacked, the higher in the stack wins, not
// the nearer ancestor. An object in no menu, or null, goes to the current state.
MenuStack::State* MenuStack::getStateHandler(Character* object) const {
    for (int i = m_stack.size() - 1; i >= 0; --i) {
        for (Character* link = object; link; link = link->getParent())
            if (m_stack[i]->clip == link) return m_stack[i];
    }
    return getCurrentState();
}

void MenuStack::setContext(const CharacterHandle& clip) {
    // Without a context owner, as in a layer, no façade's context is changed.
    if (m_contextOwner) m_contextOwner->setContext(clip);
}

void MenuStack::resetContext() {
    if (m_contextOwner) m_contextOwner->setContext(m_contextOwner->getRootHandle());
}

void MenuStack::resetFocus(State* state) {
    if (state->facade) state->facade->resetFocus(0);
}

void MenuStack::setMenu(const char* name, bool push, int behavior) {
    State* state = getState(name);
    // Tested before the current menu is touched, so an unknown name leaves everything as it was.
    if (!state) return;
    const bool labels = (behavior & MENU_NO_LABELS) == 0;
    if (State* current = getCurrentState()) {
        current->onDeactivate();
        if (!push) current->onExit();
        if (labels) {
            // A covered menu plays "focus_out" and stays in view. If it lacks that label, or is
            // being switched away, it plays "hide" and update takes it out of view afterwards.
            if (push && current->clip.gotoAndPlay("focus_out"))
                current->phase = State::PHASE_COVERED;
            else if (current->clip.gotoAndPlay("hide"))
                current->phase = State::PHASE_HIDING;
        }
        RenderFX::Controller* focus = current->facade ? current->facade->getController(0) : nullptr;
        // Saved before the new menu can reset the focus; popMenu gives it back under
        // MENU_RESTORE_FOCUS.
        current->savedFocus = focus ? focus->focus.get_ptr() : nullptr;
        if (behavior & MENU_DISABLE_COVERED) current->clip.setEnabled(false);
        // The callbacks may have changed the stack: only the menu itself is taken off.
        if (!push && getCurrentState() == current) removeTop();
    }
    m_stack.push_back(state);
    state->clip.setVisible(true);
    if (behavior & MENU_DISABLE_COVERED) state->clip.setEnabled(true);
    setContext(state->clip);
    if (labels) state->clip.gotoAndPlay("show");
    if (!(behavior & (MENU_RESTORE_FOCUS | MENU_KEEP_FOCUS))) resetFocus(state);
    state->onEnter();
    state->onActivate();
    // This also takes a menu shown again during its "hide" out of PHASE_HIDING, or update would
    // hide it once it stopped playing.
    state->phase = State::PHASE_PUSHED;
}

void MenuStack::popMenu(int behavior) {
    State* current = getCurrentState();
    if (!current) return;
    const bool labels = (behavior & MENU_NO_LABELS) == 0;
    current->onDeactivate();
    current->onExit();
    if (labels) current->clip.gotoAndPlay("hide");
    // Set even without labels: update then hides the clip as soon as it is not playing.
    current->phase = State::PHASE_HIDING;
    if (behavior & MENU_DISABLE_COVERED) current->clip.setEnabled(false);
    // Back to the root, so that popping the last menu does not leave the context on its clip.
    resetContext();
    if (getCurrentState() == current) removeTop();

    State* next = getCurrentState();
    if (!next) return;
    next->clip.setVisible(true);
    if (behavior & MENU_DISABLE_COVERED) next->clip.setEnabled(true);
    setContext(next->clip);
    // Menus without "focus_in" replay "show" when they come back.
    if (labels && !next->clip.gotoAndPlay("focus_in")) next->clip.gotoAndPlay("show");
    // A valid saved focus wins under MENU_RESTORE_FOCUS. If there is none, the focus is reset
    // unless MENU_KEEP_FOCUS is set.
    if ((behavior & MENU_RESTORE_FOCUS) && next->savedFocus.isValid()) {
        resetFocus(next);
        if (next->facade) next->facade->setFocus(next->savedFocus, 0);
    } else if (!(behavior & MENU_KEEP_FOCUS)) {
        resetFocus(next);
    }
    next->onActivate();
    next->phase = State::PHASE_RESUMED;
}

// Runs only onExit, from the top down, with no onDeactivate and no labels; the clips are hidden by
// a later update. Menus that an onExit pushes are popped too.
void MenuStack::popAll() {
    while (State* current = getCurrentState()) {
        current->onExit();
        current->phase = State::PHASE_HIDING;
        if (getCurrentState() == current) removeTop();
    }
    resetContext();
}

void MenuStack::update(int elapsed) {
    if (State* current = getCurrentState()) current->updateActive(elapsed);
    // Starts just below the current menu: with three stacked, index 1, then 0. The bound is tested
    // again because a callback may shorten the stack.
    for (int i = m_stack.size() - 2; i >= 0; --i)
        if (i < m_stack.size() && m_stack[i]->clip.isVisible()) m_stack[i]->updateBackground(elapsed);
    // Goes over all registered states, since a popped menu is no longer in the stack while its
    // "hide" plays.
    for (State* state : m_states) {
        if (state->phase != State::PHASE_HIDING || !state->clip.isVisible() || state->clip.isPlaying()) continue;
        // A button of the menu still plays its "released" before its "clicked": the menu
        // stays in view until then.
        if (state->facade && state->facade->hasPendingClicked()) continue;
        state->clip.setVisible(false);
    }
}

// No callbacks run and the states themselves are left untouched.
void MenuStack::clear() {
    m_stack.resize(0);
    m_states.resize(0);
}

// The states stay registered and keep their place in the stack; only what points into the façade
// is dropped.
void MenuStack::forgetFacade(RenderFX* facade) {
    for (State* state : m_states) {
        if (state->facade != facade) continue;
        state->facade = nullptr;
        state->clip = nullptr;
        state->savedFocus = nullptr;
    }
}

}  // namespace swf
