#pragma once
// An ActionScript 2 clip event: its id, the key code of key events and an optional list of
// argument values in argument order. Its handler is the method named after the event.

#include <cstdint>

#include "swf/core/ASValue.h"
#include "swf/core/Array.h"

namespace swf {

struct EventId {
    enum Id {
        INVALID = 0,
        PRESS,
        RELEASE,
        RELEASE_OUTSIDE,
        ROLL_OVER,
        ROLL_OUT,
        DRAG_OVER,
        DRAG_OUT,
        KEY_PRESS,
        INITIALIZE,
        LOAD,
        UNLOAD,
        ENTER_FRAME,
        MOUSE_DOWN,
        MOUSE_UP,
        MOUSE_MOVE,
        KEY_DOWN,
        KEY_UP,
        DATA,
        CONSTRUCT,
        SET_FOCUS,
        KILL_FOCUS,
        LOAD_COMPLETE,
        LOAD_ERROR,
        LOAD_INIT,
        LOAD_PROGRESS,
        LOAD_START,
        EVENT_COUNT
    };

    uint8_t m_id = INVALID;
    uint8_t m_keyCode = 0;
    const array<ASValue>* m_args = nullptr;

    EventId() = default;
    explicit EventId(int id, const array<ASValue>* args = nullptr)
        : m_id(static_cast<uint8_t>(id)), m_args(args) {}

    int getArgCount() const { return m_args ? m_args->size() : 0; }
    // The handler's method name; the empty text for an id past the table.
    const StringI& get_function_name() const;
};

// Frees the handler name table; the next lookup builds it again.
void clearStandardFNames();

}  // namespace swf
