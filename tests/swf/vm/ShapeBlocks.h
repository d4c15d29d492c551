#pragma once
// Two bytecode blocks of one small class hierarchy, for the class-model tests.
//
// The first block, package "game": the interface IShape; Base (implements IShape) with a
// private slot "x", a method "describe", getters "size" and "label"; Shape (extends Base)
// with slot and const traits of every default kind, a private "x" of its own, a protected
// "guarded", a getter and a setter "size", methods "describe" (overriding Base's), "label"
// (a method where Base has a getter) and "area" (whose body has two exception records),
// and two numbered static traits; ShapeError; a script whose traits are the classes.
//
// The second block: Square (extends Shape, named through a namespace set that holds ""
// before "game"), "game.Shape" again (a duplicate), Widget (extends the native
// flash.events.EventDispatcher) and a script.

#include <cstdint>
#include <vector>

#include "tests/support/AbcWriter.h"

namespace swftest {

struct ShapeBlocks {
    // Method indices of the first block.
    enum {
        kScriptInit,
        kShapeFaceInit,
        kShapeFaceStaticInit,
        kBaseInit,
        kBaseStaticInit,
        kBaseDescribe,
        kBaseSize,
        kBaseLabel,
        kShapeInit,
        kShapeStaticInit,
        kShapeDescribe,
        kShapeSizeGetter,
        kShapeSizeSetter,
        kShapeLabel,
        kShapeArea,
        kErrorInit,
        kErrorStaticInit,
        kFirstMethodCount
    };
    // Method indices of the second block.
    enum {
        kSecondScriptInit,
        kDuplicateInit,
        kDuplicateStaticInit,
        kDuplicateDescribe,
        kSquareInit,
        kSquareStaticInit,
        kWidgetInit,
        kWidgetStaticInit,
    };
    // The body of "area": code length 30; a ShapeError handler for 10 to 20 (target 25),
    // then a handler of any type for 0 to 29 (target 26).
    static constexpr int kAreaCodeLength = 30;

    ShapeBlocks();

    testsupport::AbcWriter firstWriter;
    testsupport::AbcWriter secondWriter;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    // A compressed movie with FileAttributes (ActionScript 3), the blocks as DoABC tags
    // in the order given, one frame.
    static std::vector<uint8_t> movieOf(const std::vector<std::pair<const char*, std::vector<uint8_t>>>& blocks);
    // Both blocks, the first one first.
    std::vector<uint8_t> movie() const { return movieOf({{"first", first}, {"second", second}}); }

    // The multiname of "x" in each of the first block's two private namespaces, and of
    // the public "x"; the multiname that names Shape through the second block's set.
    int privateShapeX = 0;
    int privateBaseX = 0;
    int publicX = 0;
    int shapeThroughSet = 0;
};

}  // namespace swftest
