// The package "flash.text": StyleSheet, and TextField, a DisplayObject.

#include "swf/lib/ASStyleSheet.h"
#include "swf/lib/ASTextField.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

// StyleSheet is made without a super class, from its own allocator and constructor native.
ASPackage* textInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.text"));
    package->registerClass(new ASClass(player, String("StyleSheet"), &ASStyleSheet::newOp,
                                       nativeFunctionValue(player, &ASStyleSheet::init)));
    // DisplayObject is looked up by package and name, so flash.display has to be registered before
    // this builder runs. Without a player the super class is null, and TextField is registered all
    // the same.
    ASClass* displayObject =
        player ? player->getAS3Engine().findClass(String("flash.display"), String("DisplayObject"), true) : nullptr;
    package->registerClass(new ASClass(player, displayObject, String("TextField"), &ASTextField::newOp,
                                       nativeFunctionValue(player, &ASTextField::init), nullptr));
    return package;
}

}  // namespace swf
