// The packages whose classes the class library does not hold yet: each is registered
// under its name, empty.

#include "swf/lib/PackageBuilders.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

ASPackage* emptyPackage(Player* player, const char* name) { return new ASPackage(player, String(name)); }

}  // namespace


ASPackage* filtersInitPackage(Player* player) { return emptyPackage(player, "flash.filters"); }

ASPackage* mediaInitPackage(Player* player) { return emptyPackage(player, "flash.media"); }

ASPackage* xmlInitPackage(Player* player) { return emptyPackage(player, "flash.xml"); }

ASPackage* extensionsInitPackage(Player* player) { return emptyPackage(player, "tovek.extensions"); }

}  // namespace swf
