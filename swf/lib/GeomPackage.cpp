// The package "flash.geom" of ActionScript 3 (Rectangle, Point, ColorTransform,
// Transform) and the object "flash" through which ActionScript 2 movies reach the
// geometry constructors (flash.geom: Point, Matrix, Transform, ColorTransform).

#include "swf/lib/ASColorTransform.h"
#include "swf/lib/ASMatrix.h"
#include "swf/lib/ASPoint.h"
#include "swf/lib/ASRectangle.h"
#include "swf/lib/ASTransform.h"
#include "swf/lib/FlashObject.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

// Registers the four ActionScript 3 classes, each independent of the others, so their order
// carries no inheritance. Matrix gets no class here and appears only in the table of geomInit.
// Transform is registered although its allocator makes nothing.
ASPackage* geomInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.geom"));
    package->registerClass(ASRectangle::createClass(player));
    package->registerClass(
        new ASClass(player, String("Point"), &ASPoint::newOp, nativeFunctionValue(player, &ASPoint::init)));
    package->registerClass(new ASClass(player, String("ColorTransform"), &ASColorTransform::newOp,
                                       nativeFunctionValue(player, &ASColorTransform::init)));
    package->registerClass(new ASClass(player, String("Transform"), &ASTransform::newOp,
                                       nativeFunctionValue(player, &ASTransform::init)));
    return package;
}

// Fills a plain object with one constructor function per name. These are the ctor natives of
// ActionScript 2, not the newOp and init pairs that the classes above take, so a change to one set
// does not reach the other.
ASObject* geomInit(Player* player) {
    ASObject* geom = new ASObject(player);
    const struct {
        const char* name;
        NativeFunction ctor;
    } rows[] = {
        {"Point", &ASPoint::ctor},
        {"Matrix", &ASMatrix::ctor},
        {"Transform", &ASTransform::ctor},
        {"ColorTransform", &ASColorTransform::ctor},
    };
    for (const auto& row : rows) geom->builtinMember(StringI(row.name), nativeFunctionValue(player, row.ctor));
    return geom;
}

// Nests the object of geomInit as the member geom, so flash.geom.Point resolves in two member
// lookups.
ASObject* flash_init(Player* player) {
    ASObject* flash = new ASObject(player);
    flash->builtinMember(StringI("geom"), ASValue(geomInit(player)));
    return flash;
}

}  // namespace swf
