/*
 * Builds two ActionScript bytecode blocks in memory and can wrap such blocks in a compressed
 * movie. The constructor fills one writer per block in a fixed order: names and constants first,
 * then methods, classes, the script and the bodies, because each later step refers to earlier ones
 * by index. The bytes are taken last, when the block is complete. The writers stay available
 * beside the bytes, as do a few name indices, so a test can compare parsed results with what was
 * written. An index means something only in the block whose writer returned it.
 */
#include "tests/swf/vm/ShapeBlocks.h"

#include "tests/support/SwfTagWriter.h"
#include "tests/support/SwfWriter.h"

namespace swftest {

using testsupport::AbcWriter;

namespace {

// Ties code to a method by its index. Without a second argument the body is a single byte of code,
// enough for methods that only have to exist; the exception list stays empty unless the caller
// fills it.
AbcWriter::Body body(int method, std::vector<uint8_t> code = {0x47}) {
    AbcWriter::Body b;
    b.method = method;
    b.code = std::move(code);
    return b;
}

// Methods are told apart by their index alone, so they can all share the default signature.
AbcWriter::Method plainMethod() { return AbcWriter::Method(); }

}  // namespace

ShapeBlocks::ShapeBlocks() {
    {
        // The inner scopes let both blocks use short names such as top and shape for indices that
        // belong to different writers.
        AbcWriter& w = firstWriter;
        const int top = w.addNamespace(AbcWriter::kPackageNamespace, "");
        const int object = w.addQName(top, "Object");
        const int number = w.addQName(top, "Number");
        const int boolean = w.addQName(top, "Boolean");
        const int integer = w.addQName(top, "int");
        const int unsignedInt = w.addQName(top, "uint");
        const int face = w.packageName("game", "IShape");
        const int base = w.packageName("game", "Base");
        const int shape = w.packageName("game", "Shape");
        const int error = w.packageName("game", "ShapeError");
        // Three namespaces for one class family: the same local name under two of them gives two
        // distinct names. This is what lets Base and Shape each own a private "x" without one
        // overriding the other.
        const int shapePrivate = w.addNamespace(AbcWriter::kPrivateNs, "game:Shape");
        const int basePrivate = w.addNamespace(AbcWriter::kPrivateNs, "game:Base");
        const int shapeProtected = w.addNamespace(AbcWriter::kProtectedNamespace, "game:Shape");
        privateShapeX = w.addQName(shapePrivate, "x");
        privateBaseX = w.addQName(basePrivate, "x");
        // No trait in this block carries the public "x", so a lookup by this name must not land on
        // either private slot.
        publicX = w.addQName(top, "x");
        auto member = [&](const char* name) { return w.addQName(top, name); };

        // A method's index is its position in the order of adding. Adding 17 equal methods, 0 to
        // 16, makes the enum values in the header valid indices, so the enum and this count must
        // change together.
        for (int i = 0; i < kFirstMethodCount; ++i) w.addMethod(plainMethod());

        // Constants live in one pool per type, and a trait stores the pool index, not the value.
        // The index is therefore only meaningful with the matching kind: fortyTwo goes with kInt
        // and seven with kUInt.
        const int fortyTwo = w.addInt(42);
        const int minusOne = w.addInt(-1);
        const int seven = w.addUInt(7);
        const int oneAndAHalf = w.addDouble(1.5);
        const int shapeText = w.addString("shape");
        const int polygon = w.addString("polygon");

        AbcWriter::Instance faceInstance;
        faceInstance.name = face;
        faceInstance.flags = AbcWriter::kInterface;
        faceInstance.init = kShapeFaceInit;
        AbcWriter::Class faceStatics;
        faceStatics.staticInit = kShapeFaceStaticInit;
        const int faceClass = w.addClass(faceInstance, faceStatics);

        AbcWriter::Instance baseInstance;
        baseInstance.name = base;
        baseInstance.superName = object;
        baseInstance.interfaces = {face};
        baseInstance.init = kBaseInit;
        // The private slot starts at -1 while Shape's own "x" starts at 42, so the value read
        // shows which of the two slots was found.
        baseInstance.traits = {
            AbcWriter::slot(privateBaseX, 0, integer, minusOne, AbcWriter::kInt),
            AbcWriter::method(member("describe"), AbcWriter::kMethod, kBaseDescribe),
            AbcWriter::method(member("size"), AbcWriter::kGetter, kBaseSize),
            AbcWriter::method(member("label"), AbcWriter::kGetter, kBaseLabel),
        };
        AbcWriter::Class baseStatics;
        baseStatics.staticInit = kBaseStaticInit;
        const int baseClass = w.addClass(baseInstance, baseStatics);

        AbcWriter::Instance shapeInstance;
        shapeInstance.name = shape;
        shapeInstance.superName = base;
        // The protected namespace is part of the class record only when its flag is set, so the
        // flag and the field on the next line belong together.
        shapeInstance.flags = AbcWriter::kSealed | AbcWriter::kProtectedNs;
        shapeInstance.protectedNs = shapeProtected;
        shapeInstance.init = kShapeInit;
        // The arguments after the name are slot number, type, value index and value kind. Slot
        // number 0 leaves the numbering to the virtual machine, and type 0 means any type. A value
        // index of 0 means no default, so true, false, null and undefined pass 1 although they
        // have no pool entry. The typed slots without a value, such as "typedInt", must get their
        // start value from their type.
        shapeInstance.traits = {
            AbcWriter::slot(member("count"), 0, integer, fortyTwo, AbcWriter::kInt),
            AbcWriter::slot(member("ucount"), 0, unsignedInt, seven, AbcWriter::kUInt),
            AbcWriter::slot(member("ratio"), 0, number, oneAndAHalf, AbcWriter::kDouble),
            AbcWriter::constant(member("kind"), 0, 0, shapeText, AbcWriter::kUtf8),
            AbcWriter::slot(member("yes"), 0, boolean, 1, AbcWriter::kTrue),
            AbcWriter::slot(member("no"), 0, boolean, 1, AbcWriter::kFalse),
            AbcWriter::slot(member("nothing"), 0, object, 1, AbcWriter::kNull),
            AbcWriter::slot(member("undef"), 0, 0, 1, AbcWriter::kUndefined),
            AbcWriter::slot(member("space"), 0, 0, top, AbcWriter::kNamespace),
            AbcWriter::slot(member("typedNumber"), 0, number),
            AbcWriter::slot(member("typedBoolean"), 0, boolean),
            AbcWriter::slot(member("typedInt"), 0, integer),
            AbcWriter::slot(member("typedUint"), 0, unsignedInt),
            AbcWriter::slot(member("typedShape"), 0, shape),
            AbcWriter::slot(member("untyped"), 0, 0),
            AbcWriter::slot(privateShapeX, 0, integer, fortyTwo, AbcWriter::kInt),
            AbcWriter::slot(w.addQName(shapeProtected, "guarded"), 0, 0, seven, AbcWriter::kUInt),
            AbcWriter::method(member("size"), AbcWriter::kGetter, kShapeSizeGetter),
            AbcWriter::method(member("size"), AbcWriter::kSetter, kShapeSizeSetter),
            AbcWriter::method(member("describe"), AbcWriter::kMethod, kShapeDescribe),
            AbcWriter::method(member("label"), AbcWriter::kMethod, kShapeLabel),
            AbcWriter::method(member("area"), AbcWriter::kMethod, kShapeArea),
        };
        AbcWriter::Class shapeStatics;
        shapeStatics.staticInit = kShapeStaticInit;
        // These slots ask for fixed numbers, 1 and 2, in contrast to the instance slots above. The
        // constant "KIND" also differs from the instance constant "kind" by case alone, and in its
        // text.
        shapeStatics.traits = {
            AbcWriter::slot(member("instances"), 1, integer, fortyTwo, AbcWriter::kInt),
            AbcWriter::constant(member("KIND"), 2, 0, polygon, AbcWriter::kUtf8),
        };
        const int shapeClass = w.addClass(shapeInstance, shapeStatics);

        AbcWriter::Instance errorInstance;
        errorInstance.name = error;
        errorInstance.superName = object;
        errorInstance.init = kErrorInit;
        AbcWriter::Class errorStatics;
        errorStatics.staticInit = kErrorStaticInit;
        const int errorClass = w.addClass(errorInstance, errorStatics);

        AbcWriter::Script script;
        script.init = kScriptInit;
        // A class trait needs the index that addClass returned, so the script can only be
        // described after its classes.
        script.traits = {
            AbcWriter::classTrait(face, 1, faceClass),
            AbcWriter::classTrait(base, 2, baseClass),
            AbcWriter::classTrait(shape, 3, shapeClass),
            AbcWriter::classTrait(error, 4, errorClass),
        };
        w.addScript(script);

        // Each method gets one body. The body of "area" is left out here because it is added
        // separately below, and a second one for the same method would clash.
        for (int i = 0; i < kFirstMethodCount; ++i) {
            if (i == kShapeArea) continue;
            w.addBody(body(i));
        }
        AbcWriter::Body area = body(kShapeArea, std::vector<uint8_t>(kAreaCodeLength, 0x02));
        // Handlers are tried in the order listed. A ShapeError thrown at offset 15 lies in both
        // ranges and goes to 25; another error at 15, or a ShapeError at 5, goes to 26. Swapping
        // the records would make the general one hide the specific one.
        area.exceptions = {{10, 20, 25, error, 0}, {0, 29, 26, 0, 0}};
        w.addBody(area);
        first = w.bytes();
    }
    {
        AbcWriter& w = secondWriter;
        const int top = w.addNamespace(AbcWriter::kPackageNamespace, "");
        const int game = w.addNamespace(AbcWriter::kPackageNamespace, "game");
        const int events = w.addNamespace(AbcWriter::kPackageNamespace, "flash.events");
        const int shape = w.addQName(game, "Shape");
        const int square = w.addQName(game, "Square");
        const int widget = w.addQName(game, "Widget");
        const int dispatcher = w.addQName(events, "EventDispatcher");
        // Shape can be found under "game" only, so resolving this name has to go on after "" gives
        // no match. Square uses it as its superclass, which makes the inheritance depend on that
        // search.
        shapeThroughSet = w.addMultiname("Shape", w.addNamespaceSet({top, game}));
        // This enum has no count at its end, so the loop includes the last value: indices 0 to 7,
        // eight methods. A method added after kWidgetStaticInit needs a new limit here and in the
        // body loop below.
        for (int i = 0; i <= kWidgetStaticInit; ++i) w.addMethod(plainMethod());

        AbcWriter::Instance squareInstance;
        squareInstance.name = square;
        squareInstance.superName = shapeThroughSet;
        squareInstance.init = kSquareInit;
        squareInstance.traits = {AbcWriter::slot(w.addQName(top, "side"), 0, 0, w.addInt(4), AbcWriter::kInt)};
        AbcWriter::Class squareStatics;
        squareStatics.staticInit = kSquareStaticInit;
        const int squareClass = w.addClass(squareInstance, squareStatics);

        // Has the full name of the first block's Shape but just one method and no superclass set,
        // so the two are easy to tell apart. Its index is not kept, and the script below has no
        // trait for it.
        AbcWriter::Instance duplicate;
        duplicate.name = shape;
        duplicate.init = kDuplicateInit;
        duplicate.traits = {AbcWriter::method(w.addQName(top, "describe"), AbcWriter::kMethod, kDuplicateDescribe)};
        AbcWriter::Class duplicateStatics;
        duplicateStatics.staticInit = kDuplicateStaticInit;
        w.addClass(duplicate, duplicateStatics);

        AbcWriter::Instance widgetInstance;
        widgetInstance.name = widget;
        // The superclass is named here but defined in neither block, so it has to come from the
        // native classes.
        widgetInstance.superName = dispatcher;
        widgetInstance.init = kWidgetInit;
        AbcWriter::Class widgetStatics;
        widgetStatics.staticInit = kWidgetStaticInit;
        const int widgetClass = w.addClass(widgetInstance, widgetStatics);

        AbcWriter::Script script;
        script.init = kSecondScriptInit;
        script.traits = {AbcWriter::classTrait(square, 1, squareClass), AbcWriter::classTrait(widget, 2, widgetClass)};
        w.addScript(script);
        for (int i = 0; i <= kWidgetStaticInit; ++i) w.addBody(body(i));
        second = w.bytes();
    }
}

// The blocks keep the order of the list, which matters when both define the same class name. The
// attributes tag goes first, and the block tags come before the frame is shown so that they belong
// to it. An empty list still gives a movie with one frame.
std::vector<uint8_t> ShapeBlocks::movieOf(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& blocks) {
    testsupport::SwfWriter swf;
    swf.addTag(testsupport::kTagFileAttributes, testsupport::fileAttributesBody(0x08));
    for (const auto& block : blocks) swf.addTag(testsupport::kTagDoAbc, testsupport::doAbcBody(1, block.first, block.second));
    swf.addShowFrame();
    swf.addEnd();
    return swf.cws();
}

}  // namespace swftest
