#pragma once
// The ActionScript 3 engine of one player: its class manager, embedded in the player and
// initialised by its constructor for every movie. Of its other duties this part holds the
// shared event objects: one Event and one MouseEvent per player, made on first request,
// then reset and handed out to every dispatch so that frequent events allocate no script
// objects. A dispatch that starts while another of the same class runs resets the same
// object.

#include "swf/core/SmartPtr.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/vm/ASClassManager.h"

namespace swf {

class AS3Engine : public ASClassManager {
public:
    AS3Engine();
    ~AS3Engine() override;

    void init(Player* player) override;
    // The player's destruction: the shared events go, then the packages.
    void release();

    // The shared Event reset to the type (it does not bubble), or null once the player is
    // gone.
    ASEvent* getEvent(const String& type);
    // The shared MouseEvent reset to the type; it bubbles.
    ASMouseEvent* getMouseEvent(const String& type);

    // The collector's mark of the packages and the shared events.
    void alive();

private:
    smart_ptr<ASEvent> m_event;
    smart_ptr<ASMouseEvent> m_mouseEvent;
};

}  // namespace swf
