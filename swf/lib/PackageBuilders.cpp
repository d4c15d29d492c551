// The packages whose classes the class library does not hold yet: each is registered
// under its name, empty. And the class maker the package builders share.

#include "swf/lib/PackageBuilders.h"
#include "swf/vm/ASPackage.h"

namespace swf {

ASClass* registerNativeClass(ASPackage* package, ASClass* superClass, const char* name, ASClass::Allocator allocator,
                             const ASValue& constructor) {
    smart_ptr<ASClass> cls = new ASClass(package->getPlayer(), superClass, String(name), allocator, constructor, nullptr);
    package->registerClass(cls.get_ptr());
    return cls.get_ptr();
}

namespace {

ASPackage* emptyPackage(Player* player, const char* name) { return new ASPackage(player, String(name)); }

}  // namespace


ASPackage* xmlInitPackage(Player* player) { return emptyPackage(player, "flash.xml"); }

}  // namespace swf
