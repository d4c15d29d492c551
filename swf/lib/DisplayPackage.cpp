// The package "flash.display", its classes in their registration order: FrameLabel, the
// abstract DisplayObject and DisplayObjectContainer, Sprite and MovieClip (made by
// scripts over an empty movie), Loader and LoaderInfo, StageAlign and Stage,
// BitmapDataChannel, BitmapData and Bitmap. A class copies its super class's natives when
// it is made, so every class gets its natives before its subclasses exist.

#include "swf/lib/ASBitmap.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/lib/ASDisplayObject.h"
#include "swf/lib/ASDisplayObjectContainer.h"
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

ASClass* registerClass(ASPackage* package, ASClass* cls) {
    smart_ptr<ASClass> hold = cls;
    package->registerClass(cls);
    return cls;
}

ASClass* registerClass(ASPackage* package, ASClass* superClass, const char* name, ASClass::Allocator allocator,
                       const ASValue& constructor) {
    return registerClass(package, new ASClass(package->getPlayer(), superClass, String(name), allocator, constructor,
                                              nullptr));
}

}  // namespace

ASPackage* displayInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.display"));
    registerClass(package, nullptr, "FrameLabel", nullptr, ASValue());
    ASClass* displayObject = registerClass(package, ASDisplayObject::createClass(player));
    ASClass* container = registerClass(package, ASDisplayObjectContainer::createClass(package));
    registerClass(package, container, "Sprite", &ASGenericCharacter::newOp,
                  nativeFunctionValue(player, &ASGenericCharacter::init));
    registerClass(package, ASMovieClip::createClass(package));
    registerClass(package, ASLoader::createClass(package));
    ASClass* dispatcher =
        player ? player->getAS3Engine().findClass(String("flash.events"), String("EventDispatcher"), true) : nullptr;
    registerClass(package, dispatcher, "LoaderInfo", &ASLoaderInfo::newOp, nativeFunctionValue(player, &ASLoaderInfo::init));
    registerClass(package, ASStageAlign::createClass(player));
    registerClass(package, container, "Stage", &ASStage::newOp, nativeFunctionValue(player, &ASStage::init));
    registerClass(package, ASBitmapDataChannel::createClass(player));
    registerClass(package, ASBitmapData::createClass(player));
    registerClass(package, displayObject, "Bitmap", &ASBitmap::newOp, nativeFunctionValue(player, &ASBitmap::init));
    return package;
}

}  // namespace swf
