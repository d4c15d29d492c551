#pragma once
// The ActionScript 3 engine of one player, embedded in the player and initialised by its
// constructor for every movie. Of its duties this part holds the shared event objects:
// one Event and one MouseEvent per player, made on first request, then reset and handed
// out to every dispatch so that frequent events allocate no script objects. A dispatch
// that starts while another of the same class runs resets the same object.

#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"

namespace swf {

class Player;

class AS3Engine {
public:
    AS3Engine() = default;
    AS3Engine(const AS3Engine&) = delete;
    AS3Engine& operator=(const AS3Engine&) = delete;
    ~AS3Engine();

    void init(Player* player);
    // Lets go of the shared events (the player's destruction).
    void release();

    // The shared Event reset to the type (it does not bubble), or null once the player is
    // gone.
    ASEvent* getEvent(const String& type);
    // The shared MouseEvent reset to the type; it bubbles.
    ASMouseEvent* getMouseEvent(const String& type);

    // The collector's mark of the shared events.
    void alive();

private:
    weak_ptr<Player> m_player;
    smart_ptr<ASEvent> m_event;
    smart_ptr<ASMouseEvent> m_mouseEvent;
};

}  // namespace swf
