// The package "flash.display" as far as its classes' natives exist: FrameLabel, the
// abstract DisplayObject and DisplayObjectContainer, Sprite and MovieClip (made by
// scripts over an empty movie), Loader and LoaderInfo, Stage, BitmapDataChannel,
// BitmapData and Bitmap. The class library adds the methods and the other classes.

#include "swf/lib/ASBitmap.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/lib/ASLoader.h"
#include "swf/lib/ASLoaderInfo.h"
#include "swf/lib/ASMovieClip.h"
#include "swf/lib/ASStage.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

namespace {

ASClass* registerClass(ASPackage* package, ASClass* superClass, const char* name, ASClass::Allocator allocator,
                       const ASValue& constructor) {
    Player* player = package->getPlayer();
    smart_ptr<ASClass> cls = new ASClass(player, superClass, String(name), allocator, constructor, nullptr);
    package->registerClass(cls.get_ptr());
    return cls.get_ptr();
}

}  // namespace

ASPackage* displayInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.display"));
    const ASValue none;
    registerClass(package, nullptr, "FrameLabel", nullptr, none);
    ASClass* dispatcher = player ? player->getAS3Engine().findClass(String("flash.events"), String("EventDispatcher"), true)
                                 : nullptr;
    ASClass* displayObject = registerClass(package, dispatcher, "DisplayObject", nullptr, none);
    ASClass* container = registerClass(package, displayObject, "DisplayObjectContainer", nullptr, none);
    ASClass* sprite = registerClass(package, container, "Sprite", &ASGenericCharacter::newOp,
                                    nativeFunctionValue(player, &ASGenericCharacter::init));
    registerClass(package, sprite, "MovieClip", &ASMovieClip::newOp, nativeFunctionValue(player, &ASMovieClip::init));
    package->registerClass(ASLoader::createClass(package));
    registerClass(package, dispatcher, "LoaderInfo", &ASLoaderInfo::newOp, nativeFunctionValue(player, &ASLoaderInfo::init));
    registerClass(package, container, "Stage", &ASStage::newOp, nativeFunctionValue(player, &ASStage::init));
    package->registerClass(ASBitmapDataChannel::createClass(player));
    package->registerClass(ASBitmapData::createClass(player));
    registerClass(package, displayObject, "Bitmap", &ASBitmap::newOp, nativeFunctionValue(player, &ASBitmap::init));
    return package;
}

}  // namespace swf
