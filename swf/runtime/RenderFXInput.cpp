// The input half of the player façade: pointer states to hit tests, focus changes, frame
// labels and input events, and their delivery to the listener and the movie.
//
// Listeners and scripts run inside these calls and may remove objects, move the focus or
// load another movie: every object used is held for the call, and once the player or
// the root changed nothing more is delivered (the unload let go of the controllers).

#include "swf/core/Character.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/ASEnvironment.h"
#include "swf/core/Transform.h"
#include "swf/core/TransformStack.h"
#include "swf/core/Vector3d.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderFX.h"

namespace swf {

namespace {

// The ActionScript 3 mouse event type of an event, or null.
const char* mouseEventType(int type) {
    switch (type) {
    case RenderFX::EVENT_PRESS: return "mouseDown";
    case RenderFX::EVENT_RELEASE: return "mouseUp";
    case RenderFX::EVENT_CLICK: return "click";
    case RenderFX::EVENT_ROLL_OVER: return "mouseOver";
    case RenderFX::EVENT_ROLL_OUT: return "mouseOut";
    case RenderFX::EVENT_MOUSE_MOVE: return "mouseMove";
    // Drags, RELEASE_OUTSIDE, CLICKED, MOVE_PRESSED and the focus events end here, so under
    // ActionScript 3 sendEvent gives them to the listener and not to the movie.
    default: return nullptr;
    }
}

// The ActionScript 2 handler method of an event, or null.
const char* handlerMethod(int type) {
    switch (type) {
    case RenderFX::EVENT_FOCUS_IN: return "on_focus_in";
    case RenderFX::EVENT_FOCUS_OUT: return "on_focus_out";
    case RenderFX::EVENT_PRESS: return "onPress";
    case RenderFX::EVENT_RELEASE: return "onRelease";
    case RenderFX::EVENT_RELEASE_OUTSIDE: return "onReleaseOutside";
    case RenderFX::EVENT_ROLL_OVER: return "onRollOver";
    case RenderFX::EVENT_ROLL_OUT: return "onRollOut";
    case RenderFX::EVENT_DRAG_OVER: return "onDragOver";
    case RenderFX::EVENT_DRAG_OUT: return "onDragOut";
    case RenderFX::EVENT_CLICKED: return "on_clicked";
    // MOUSE_MOVE, MOVE_PRESSED and CLICK have no handler in ActionScript 2 and reach the listener
    // alone.
    default: return nullptr;
    }
}

bool takesMouse(Character* object) { return object && object->canHandleMouseEvent(); }

// Focus events and deferred clicks carry no pointer.
RenderFX::Event pointerless(int type, Character* target, int controller) {
    RenderFX::Event event;
    event.type = type;
    event.target = target;
    event.controller = controller;
    return event;
}

}  // namespace

RenderFX::Controller::Controller() = default;

RenderFX::Controller::~Controller() = default;

// Lets go of the five object references; the last cursor and the enabled flag stay as they are.
void RenderFX::Controller::release() {
    focus = nullptr;
    hovered = nullptr;
    pendingClicked = nullptr;
    pressed = nullptr;
    pressTarget = nullptr;
}

bool RenderFX::hasPendingClicked() const {
    for (const Controller& controller : m_controllers)
        if (controller.pendingClicked) return true;
    return false;
}

Point RenderFX::getLocalPosition(Character* object, float x, float y) const {
    Point local(x, y);
    if (object) object->getWorldMatrix().transformByInverse(&local, Point(x, y));
    return local;
}

// Takes the point in the movie's logical coordinates. The local position is worked out now, so it
// reflects where the target stood before any listener or script could move it.
RenderFX::Event RenderFX::makeEvent(int type, Character* target, int controller, const Point& point,
                                    bool pressed) const {
    Event event;
    event.type = type;
    event.target = target;
    event.controller = controller;
    const Point local = getLocalPosition(target, point.m_x, point.m_y);
    event.localX = local.m_x;
    event.localY = local.m_y;
    event.pressed = pressed;
    event.x = point.m_x;
    event.y = point.m_y;
    event.buttonDown = pressed;
    return event;
}

// Without a listener every event is accepted.
bool RenderFX::accepts(Event& event) { return !m_listener || m_listener->canHandleEvent(event); }

// The picking line runs from the camera, centred on the frame, to the point; the
// translation on the root's stack carries the same centring down to 3D containers.
Character* RenderFX::hitTest(Root* root, Character* start, const Point& point) {
    const float halfWidth = float(root->getMovieWidth() / 2);
    const float halfHeight = float(root->getMovieHeight() / 2);
    // In an 800 by 600 movie the point (400, 300) becomes (0, 0, 0), so the line runs straight
    // along the z axis.
    const line3d line(vector3df(0, 0, -root->getCameraDistance()),
                      vector3df(point.m_x - halfWidth, point.m_y - halfHeight, 0));
    Transform centring;
    centring.postTranslate(-halfWidth, -halfHeight, 0);
    TransformStack& stack = root->getHitTestStack();
    stack.pushTransform(centring, nullptr);
    Character* hit = start->getTopmostMouseEntity(point, line);
    stack.popTransform();
    return hit;
}

// Turns one pointer state into events by comparing it with the state stored for the same
// controller. The order matters: focus first, then move, rolls, drags, and last press or release,
// since the later steps read the focus settled by the first.
void RenderFX::updateCursor(Cursor& cursor, int k) {
    if (!m_inputEnabled || k < 0 || k >= kControllerCount) return;
    Controller& state = m_controllers[k];
    const Cursor previous = state.cursor;
    // Stored before the early returns below, so a press made while the controller is disabled or
    // waiting is not taken for a new one on a later call.
    state.cursor = cursor;
    const smart_ptr<Player> player = m_player;
    const smart_ptr<Root> root = m_root;
    if (!root || !player) return;
    root->setLastCursor(cursor.x, cursor.y, k);
    Point p(cursor.x, cursor.y);
    root->screenToLogical(p);
    const smart_ptr<Character> context = m_context.getCharacter();
    if (!state.enabled || !context) return;
    // The controller stays deaf until deliverPendingClicked clears the pending click.
    if ((m_inputBehavior & INPUT_WAIT_FOR_CLICKED) && state.pendingClicked) return;

    // The movie this call started with was replaced by a listener or a script.
    auto gone = [&] { return m_player != player || m_root != root; };
    auto has = [this](int bit) { return (m_inputBehavior & bit) != 0; };
    // Sends an event built for the pointer, to the listener's liking unless told not to ask.
    auto send = [&](int type, Character* target, bool ask) {
        Event event = makeEvent(type, target, k, p, cursor.pressed);
        if (ask && !accepts(event)) return;
        sendEvent(event);
    };

    root->notifyMouseState(truncate_to_int(p.m_x), truncate_to_int(p.m_y), 0);
    if (gone()) return;

    // The edges come from two successive states: up then down is a press, down then up a release.
    // Movement is judged on the raw cursor position, before the conversion to logical coordinates.
    const bool justPressed = cursor.pressed && !previous.pressed;
    const bool justReleased = previous.pressed && !cursor.pressed;
    const bool moved = cursor.x != previous.x || cursor.y != previous.y;
    const bool movedPressed = moved && cursor.pressed;
    const bool as3 = player->isAS3();

    // The search covers the whole movie or just the context clip, depending on the behavior bit.
    const smart_ptr<Character> start = has(INPUT_HIT_FROM_ROOT) ? root->getRootMovie() : context.get_ptr();
    smart_ptr<Character> hit = start ? hitTest(root.get_ptr(), start.get_ptr(), p) : nullptr;
    if (!as3 && hit && !hit->canHandleMouseEvent()) hit = nullptr;
    // Under ActionScript 3 the root movie stands in for an empty hit, so a pointer over bare stage
    // still has a target. Otherwise no hit means null, which the steps below use to drop the
    // focus.
    if (as3 && !hit) hit = root->getRootMovie();

    // Focus.
    const smart_ptr<Character> previousFocus = state.focus.get_ptr();
    const bool dragFocus = has(INPUT_FOCUS_FOLLOWS_DRAG) && movedPressed && hit;
    // While an object is held down the focus stays on it, unless INPUT_FOCUS_FOLLOWS_DRAG lets a
    // drag carry it along; ActionScript 3 has no such hold. With INPUT_FOCUS_ON_PRESS mere
    // hovering leaves the focus alone. A null hit clears it.
    if (!state.pressed || as3) {
        if (justPressed || !has(INPUT_FOCUS_ON_PRESS) || dragFocus) setFocus(CharacterHandle(hit.get_ptr()), k);
    } else if (dragFocus) {
        setFocus(CharacterHandle(hit.get_ptr()), k);
    }
    if (gone()) return;
    // A click still waiting for its animation is dropped once the pointer goes down or up with the
    // focus on another object.
    if ((justPressed || justReleased) && state.pendingClicked && state.pendingClicked.get_ptr() != state.focus.get_ptr())
        state.pendingClicked = nullptr;
    if (state.pressed && !state.pressed->canHandleMouseEvent()) state.pressed = nullptr;

    if (moved && hit) {
        send(EVENT_MOUSE_MOVE, hit.get_ptr(), true);
        if (gone()) return;
    }

    // Roll out of what was under the pointer, over what is now.
    if (state.focus.get_ptr() != previousFocus.get_ptr()) {
        const smart_ptr<Character> hovered = state.hovered.get_ptr();
        if (takesMouse(hovered.get_ptr())) {
            send(EVENT_ROLL_OUT, hovered.get_ptr(), true);
            if (gone()) return;
        }
        if (takesMouse(hit.get_ptr())) {
            send(EVENT_ROLL_OVER, hit.get_ptr(), true);
            if (gone()) return;
        }
    }

    // Dragging off the focused object and back onto it: a move of a pointer held down
    // already (a touch beginning elsewhere is no drag).
    const smart_ptr<Character> dragged = movedPressed && previous.pressed ? state.focus.get_ptr() : nullptr;
    if (takesMouse(dragged.get_ptr())) {
        const bool wasOver = dragged.get_ptr() == state.hovered.get_ptr();
        const bool isOver = dragged.get_ptr() == hit.get_ptr();
        // With the focus on A and A under the pointer last time, a drag to empty space gives
        // wasOver true and isOver false, so A gets DRAG_OUT. Dragging back swaps the two and sends
        // DRAG_OVER. No event is sent while the pointer stays inside or outside.
        if (wasOver != isOver) {
            send(isOver ? EVENT_DRAG_OVER : EVENT_DRAG_OUT, dragged.get_ptr(), true);
            if (gone()) return;
        }
    }
    state.hovered = hit.get_ptr();

    // Press and release on the focused object.
    const smart_ptr<Character> focus = state.focus.get_ptr();
    if (justReleased) {
        // Whatever happens below, nothing is held down any more.
        const bool onPressTarget = focus && focus.get_ptr() == state.pressTarget.get_ptr();
        state.pressed = nullptr;
        state.pressTarget = nullptr;
        if (!takesMouse(focus.get_ptr())) return;
        // Letting go away from the focused object sends RELEASE_OUTSIDE and gives up the focus,
        // with no click. INPUT_PRESS_ON_FOCUS skips this, so the focused object gets its release
        // wherever the pointer is.
        if (!has(INPUT_PRESS_ON_FOCUS) && hit != focus) {
            send(EVENT_RELEASE_OUTSIDE, focus.get_ptr(), false);
            if (!gone()) resetFocus(k);
            return;
        }
        Event release = makeEvent(EVENT_RELEASE, focus.get_ptr(), k, p, cursor.pressed);
        // A refused release stops here: no label plays and no click follows.
        if (!accepts(release)) return;
        bool animated = false;
        if (!has(INPUT_FLASH)) {
            CharacterHandle handle(focus.get_ptr());
            // The second label is tried only if the first could not be played.
            animated = handle.gotoAndPlay("released") || handle.gotoAndPlay("clicked");
        }
        sendEvent(release);
        if (gone()) return;
        // When a label started, CLICKED waits until deliverPendingClicked finds the clip stopped;
        // with no animation it goes out at once.
        if (animated) {
            state.pendingClicked = focus.get_ptr();
        } else {
            send(EVENT_CLICKED, focus.get_ptr(), false);
            if (gone()) return;
        }
        // CLICK needs press and release on the same object, and it is sent now even if CLICKED was
        // put off.
        if (onPressTarget) send(EVENT_CLICK, focus.get_ptr(), false);
        return;
    }
    if (!takesMouse(focus.get_ptr())) return;
    if (justPressed) {
        // A press on nothing clears the focus instead of pressing the object that had it.
        if (!has(INPUT_PRESS_ON_FOCUS) && !hit) {
            resetFocus(k);
            return;
        }
        if (!has(INPUT_FLASH)) CharacterHandle(focus.get_ptr()).gotoAndPlay("pressed");
        send(EVENT_PRESS, focus.get_ptr(), false);
        if (gone()) return;
        state.pressed = focus.get_ptr();
        state.pressTarget = focus.get_ptr();
    } else if (movedPressed) {
        if (!has(INPUT_FLASH)) {
            send(EVENT_MOVE_PRESSED, focus.get_ptr(), false);
            if (gone()) return;
        }
        // Only pressed follows the drag. pressTarget keeps the object of the original press, so a
        // press on A dragged to B and released there sends no CLICK.
        state.pressed = focus.get_ptr();
    } else if (!has(INPUT_PRESS_ON_FOCUS) && !hit && !state.pressed) {
        resetFocus(k);
    }
}

// The listener comes first and can keep an event from the movie by marking it handled. After that
// the event goes to the ActionScript 3 dispatcher or to a handler method on the target.
void RenderFX::sendEvent(Event& event) {
    const smart_ptr<Player> player = m_player;
    const smart_ptr<Character> target = event.target;
    if (m_listener) {
        m_listener->onEvent(event);
        // Handled, or the listener replaced the movie.
        if (event.handled || m_player != player) return;
    }
    if (!player || !target) return;
    if (player->isAS3()) {
        const char* type = mouseEventType(event.type);
        if (!type) return;
        const smart_ptr<ASMouseEvent> mouse = player->getAS3Engine().getMouseEvent(String(type));
        if (!mouse) return;
        mouse->m_localX = event.localX;
        mouse->m_localY = event.localY;
        mouse->m_stageX = event.x;
        mouse->m_stageY = event.y;
        mouse->m_buttonDown = event.buttonDown;
        mouse->m_controllerId = event.controller;
        dispatchCaptureEvent(mouse.get_ptr(), target.get_ptr());
        return;
    }
    const char* method = handlerMethod(event.type);
    // Only a handler the object has: a missing one is no error.
    if (method && hasScriptMethod(target.get_ptr(), method)) target->invokeMethod(method, nullptr, 0);
}

bool RenderFX::hasScriptMethod(ASObject* object, const char* name) {
    if (!object || !name) return false;
    const String text(name);
    ASValue method;
    // The member must exist and hold a function, so a plain variable named onPress is not called.
    return object->getMemberAt(object->getMemberIndex(text), text, &method) && method.isFunction();
}

void RenderFX::dispatchCaptureEvent(ASEvent* event, Character* target) {
    if (!event || !target) return;
    const smart_ptr<ASEvent> holdEvent(event);
    const smart_ptr<Character> holdTarget(target);
    event->setPhase(ASEventPhase::CAPTURE);
    event->setTarget(target);
    const String type = event->getType();
    // Every ancestor with a capture listener, innermost first; clips nest deeper than any
    // fixed room.
    array<smart_ptr<Character>> path;
    // The walk starts at the target itself, so a capture listener there runs in the capture phase
    // as well as in the target phase. The path is fixed and held before any listener runs, so
    // reparenting during dispatch does not alter it.
    for (Character* object = target; object; object = object->getParent())
        if (object->hasCaptureEventListener(type)) path.push_back(smart_ptr<Character>(object));
    // Walked backwards, from the outermost ancestor inwards. Propagation is checked before each
    // object, so a listener that stops it also keeps the event from the target.
    for (int i = path.size() - 1; i >= 0; --i) {
        if (!event->getPropagate() || event->isStoppedImmediately()) return;
        path[i]->dispatchEvent(event);
    }
    if (!event->getPropagate() || event->isStoppedImmediately()) return;
    event->setPhase(ASEventPhase::TARGET);
    target->dispatchEvent(event);
}

// Leaves the old object completely before the new one is stored: label, FOCUS_OUT, then
// onLostFocus. Setting the same object again does nothing, and an empty handle just clears the
// focus.
void RenderFX::setFocus(const CharacterHandle& handle, int k) {
    Controller* state = getController(k);
    if (!state) return;
    const smart_ptr<Player> player = m_player;
    const smart_ptr<Character> old = state->focus.get_ptr();
    const smart_ptr<Character> next = handle.getCharacter();
    if (old == next) return;
    const bool labels = (m_inputBehavior & INPUT_FLASH) == 0;
    if (old) {
        CharacterHandle oldHandle(old.get_ptr());
        // A disabled object gets neither label nor event, but onLostFocus is still called.
        if (labels && oldHandle.isEnabled()) {
            oldHandle.gotoAndPlay("focus_out");
            Event out = pointerless(EVENT_FOCUS_OUT, old.get_ptr(), k);
            sendEvent(out);
            if (m_player != player) return;
        }
        old->onLostFocus();
        if (m_player != player) return;
    }
    state->focus = next.get_ptr();
    if (!next) return;
    next->onGotFocus();
    if (m_player != player || !labels) return;
    Event in = pointerless(EVENT_FOCUS_IN, next.get_ptr(), k);
    if (!accepts(in)) {
        // onGotFocus or the listener may have moved the focus meanwhile; only a focus still on the
        // refused object is cleared.
        if (state->focus.get_ptr() == next.get_ptr()) state->focus = nullptr;
        return;
    }
    CharacterHandle(next.get_ptr()).gotoAndPlay("focus_in");
    sendEvent(in);
}

void RenderFX::resetFocus(int k) {
    Controller* state = getController(k);
    if (!state) return;
    const smart_ptr<Player> player = m_player;
    setFocus(CharacterHandle(), k);
    // After a change of player the controller state belongs to the new movie and is left alone.
    if (m_player == player) state->pressed = nullptr;
}

// Climbs to the topmost parent and compares it with this root's movie, the current root's movie
// and the player's stage. The object must not be null.
bool RenderFX::isOnStage(Character* object) const {
    Character* top = object;
    while (Character* parent = top->getParent()) top = parent;
    if (m_root && top == m_root->getRootMovie()) return true;
    Root* current = currentRoot();
    if (current && top == current->getRootMovie()) return true;
    Player* player = m_player.get_ptr();
    return player && top == player->getStage();
}

void RenderFX::deliverPendingClicked() {
    if (m_inputBehavior & INPUT_FLASH) return;
    const smart_ptr<Player> player = m_player;
    for (int k = 0; k < kControllerCount; ++k) {
        Controller& state = m_controllers[k];
        const smart_ptr<Character> clip = state.pendingClicked.get_ptr();
        if (!clip) continue;
        // Removed from the movie it would never stop: under WAIT_FOR_CLICKED its
        // controller would ignore input for ever.
        if (!isOnStage(clip.get_ptr())) {
            state.pendingClicked = nullptr;
            continue;
        }
        // Still playing, so the click waits for a later call.
        if (clip->getPlayState() != Character::STOP) continue;
        // Cleared before sending, so a listener that calls back in here cannot deliver the same
        // click twice.
        state.pendingClicked = nullptr;
        Event clicked = pointerless(EVENT_CLICKED, clip.get_ptr(), k);
        sendEvent(clicked);
        if (m_player != player) return;
    }
}

void RenderFX::forceFlashInputBehavior(bool on) {
    if (!on) {
        if (m_inputBehaviorSaved) m_inputBehavior = m_savedInputBehavior;
        return;
    }
    // Saving again here would overwrite the real behavior with INPUT_FLASH, and switching off
    // could no longer restore it.
    if (m_inputBehavior == INPUT_FLASH) return;
    m_savedInputBehavior = m_inputBehavior;
    m_inputBehaviorSaved = true;
    m_inputBehavior = INPUT_FLASH;
}

// Needs exactly one argument and acts on the player of the calling script.
void RenderFX::NativeForceFlashInputBehavior(const FunctionCall& call) {
    if (call.nargs != 1 || !call.env) return;
    Player* player = call.env->getPlayer();
    RenderFX* owner = player ? player->getRenderFX() : nullptr;
    if (owner) owner->forceFlashInputBehavior(call.arg(0).toBool());
}

}  // namespace swf
