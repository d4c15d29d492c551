// The package "flash.events": EventPhase, Event, MouseEvent and KeyboardEvent (both
// Events), TimerEvent, EventDispatcher and NetStatusEvent, in that order.

#include "swf/core/ASEventDispatcher.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASKeyboardEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/lib/ASNetStatusEvent.h"
#include "swf/lib/ASTimerEvent.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASPackage.h"

namespace swf {

ASPackage* eventsInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.events"));
    package->registerClass(ASEventPhase::createClass(player));
    package->registerClass(ASEvent::createClass(player));
    // Both look Event up in the package.
    package->registerClass(ASMouseEvent::createClass(package));
    package->registerClass(ASKeyboardEvent::createClass(package));
    package->registerClass(ASTimerEvent::createClass(player));
    package->registerClass(ASEventDispatcher::createClass(player));
    package->registerClass(ASNetStatusEvent::createClass(player));
    return package;
}

}  // namespace swf
