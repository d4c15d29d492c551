// The in-house package "tovek.extensions": Model3D (a flash.display DisplayObjectContainer),
// ParticleSystem (a Model3D) and Model3DEvent (a flash.events Event).

#include "swf/lib/ASModel3D.h"
#include "swf/lib/ASModel3DEvent.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/vm/ASPackage.h"

namespace swf {

ASPackage* extensionsInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("tovek.extensions"));
    package->registerClass(ASModel3D::createClass(player));
    package->registerClass(ASParticleSystem::createClass(package));
    package->registerClass(ASModel3DEvent::createClass(player));
    return package;
}

}  // namespace swf
