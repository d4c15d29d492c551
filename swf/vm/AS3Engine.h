#pragma once
// The ActionScript 3 engine of one player: its class manager, embedded in the player and
// initialised by the player's constructor for every movie. Initialisation registers the
// top-level package and the built-in packages of the class library and makes one shared
// event object per frequently dispatched event class; the engine resets and hands out
// these objects so that frames, touches and timers allocate no script objects. It also
// keeps weak references to the player's bytecode blocks for the collector.
//
// A dispatch that starts while another dispatch of the same shared object runs resets
// that object; the state the outer dispatch had is saved first and given back to it once
// the listener that caused the inner one returns.

#include "swf/core/Array.h"
#include "swf/core/SmartPtr.h"
#include "swf/core/WeakPtr.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/vm/ASClassManager.h"

namespace swf {

class abc_def;

class AS3Engine : public ASClassManager {
public:
    AS3Engine();
    ~AS3Engine() override;

    void init(Player* player) override;
    // Builds and registers the package "".
    void registerTopLevelPackage();
    // The player's destruction: the block list is emptied, the shared events released,
    // then the packages and global strings.
    void release();

    // The shared objects reset to the type; null when the class made none. The mouse and
    // keyboard events bubble, the others do not.
    ASEvent* getEvent(const String& type);
    ASEvent* getTimerEvent(const String& type);
    ASMouseEvent* getMouseEvent(const String& type);
    ASEvent* getKeyboardEvent(const String& type);
    ASEvent* getNetStatusEvent(const String& type);
    ASEvent* getModel3DEvent(const String& type);

    // Called by every block as it is made; the blocks that ended leave the list then.
    void registerABC(abc_def* block);
    const array<weak_ptr<abc_def>>& getBlocks() const { return m_blocks; }

    // The collector's mark: the live blocks (dead entries are cleared), every package,
    // and the six shared events.
    void alive();

private:
    enum SharedEvent { EVENT, MOUSE_EVENT, KEYBOARD_EVENT, TIMER_EVENT, NET_STATUS_EVENT, MODEL3D_EVENT, EVENT_COUNT };

    void createSharedEvents();
    ASEvent* handOut(SharedEvent which, const String& type, bool bubbles);

    smart_ptr<ASEvent> m_events[EVENT_COUNT];
    array<weak_ptr<abc_def>> m_blocks;
};

}  // namespace swf
