// The package "flash.events": Event, MouseEvent (an Event) and EventDispatcher.

#include "swf/core/ASEventDispatcher.h"
#include "swf/lib/ASEvent.h"
#include "swf/lib/ASMouseEvent.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

ASObject* newEvent(Player* player) { return new ASEvent(player, ""); }

ASObject* newMouseEvent(Player* player) { return new ASMouseEvent(player); }

ASClass* createEventClass(Player* player) {
    ASClass* cls = new ASClass(player, String("Event"), &newEvent, nativeFunctionValue(player, &ASEvent::init));
    cls->builtinMethod(String("stopPropagation"), nativeFunctionValue(player, &ASEvent::stopPropagation));
    cls->builtinMethod(String("stopImmediatePropagation"),
                       nativeFunctionValue(player, &ASEvent::stopImmediatePropagation));
    return cls;
}

}  // namespace

ASPackage* eventsInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.events"));
    smart_ptr<ASClass> event = createEventClass(player);
    package->registerClass(event.get_ptr());
    package->registerClass(new ASClass(player, event.get_ptr(), String("MouseEvent"), &newMouseEvent,
                                       nativeFunctionValue(player, &ASEvent::init), nullptr));
    package->registerClass(ASEventDispatcher::createClass(player));
    return package;
}

}  // namespace swf
