#pragma once
// The builders of the class library's ActionScript 3 packages. Each makes the package of
// its dotted name for the player, registers its classes in a fixed order and returns the
// package unregistered; the engine registers them in the order of this list, so that a
// builder finds the super classes it names in the packages before it.

#include "swf/vm/ASClass.h"

namespace swf {

class ASPackage;
class Player;

ASPackage* eventsInitPackage(Player* player);      // "flash.events"
ASPackage* displayInitPackage(Player* player);     // "flash.display"
ASPackage* textInitPackage(Player* player);        // "flash.text"
ASPackage* utilsInitPackage(Player* player);       // "flash.utils"
ASPackage* netInitPackage(Player* player);         // "flash.net"
ASPackage* geomInitPackage(Player* player);        // "flash.geom"
ASPackage* filtersInitPackage(Player* player);     // "flash.filters"
ASPackage* mediaInitPackage(Player* player);       // "flash.media"
ASPackage* xmlInitPackage(Player* player);         // "flash.xml"
ASPackage* extensionsInitPackage(Player* player);  // "tovek.extensions"

// A class of the package's player made and registered in the package: the super class
// (or none), the name, the allocator (none: no instances) and the constructor value.
ASClass* registerNativeClass(ASPackage* package, ASClass* superClass, const char* name, ASClass::Allocator allocator,
                             const ASValue& constructor);

}  // namespace swf
