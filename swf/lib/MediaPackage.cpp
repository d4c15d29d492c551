// The package "flash.media": Video.

#include "swf/lib/ASVideo.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/vm/ASPackage.h"

namespace swf {

// ASVideo makes its own class object, so this builder only names the package and adds that class
// to it.
ASPackage* mediaInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.media"));
    package->registerClass(ASVideo::createClass(player));
    return package;
}

}  // namespace swf
