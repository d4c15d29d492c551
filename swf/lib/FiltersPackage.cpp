// The package "flash.filters": BitmapFilter, which scripts cannot construct, then
// BlurFilter, ColorMatrixFilter and DisplacementMapFilter, each a BitmapFilter.

#include "swf/lib/ASBitmapFilter.h"
#include "swf/lib/ASBlurFilter.h"
#include "swf/lib/ASColorMatrixFilter.h"
#include "swf/lib/ASDisplacementMapFilter.h"
#include "swf/lib/PackageBuilders.h"
#include "swf/vm/ASCppFunction.h"
#include "swf/vm/ASPackage.h"

namespace swf {

// Builds the package around one base class. BitmapFilter has to exist first because the other
// three take it as their super class, and a class copies its super class's natives when it is
// made.
ASPackage* filtersInitPackage(Player* player) {
    ASPackage* package = new ASPackage(player, String("flash.filters"));
    ASClass* base = ASBitmapFilter::createClass(player);
    package->registerClass(base);
    // Each filter gives an allocator, newOp, and a separate constructor, init; a further filter
    // needs both, and base as its super class.
    registerNativeClass(package, base, "BlurFilter", &ASBlurFilter::newOp, nativeFunctionValue(player, &ASBlurFilter::init));
    registerNativeClass(package, base, "ColorMatrixFilter", &ASColorMatrixFilter::newOp,
                        nativeFunctionValue(player, &ASColorMatrixFilter::init));
    registerNativeClass(package, base, "DisplacementMapFilter", &ASDisplacementMapFilter::newOp,
                        nativeFunctionValue(player, &ASDisplacementMapFilter::init));
    return package;
}

}  // namespace swf
