#pragma once
// The scene-file format of this engine: a tree of nodes, each with the class that makes
// it, its member-variable assignment, its properties, custom properties and children.
// Files are read whole through the shared file utility (so a game package stores them
// scrambled) under the extension ".scn", which the reader appends to a name without one.
//
//   file      = magic "GSCN", version (byte, 1), node; nothing may follow
//   node      = class (string), target (byte), member (string),
//               count (varuint), count x property,
//               count (varuint), count x custom,
//               count (varuint), count x node          children, in the order added
//   property  = kind (byte), name (string), value (by kind, below)
//   custom    = name (string), type (byte), value      type 0: int32, 1: float32,
//                                                      2: byte (bool), 3: string
//   string    = length (varuint), that many bytes of UTF-8
//   varuint   = unsigned LEB128 of at most 5 bytes, at most 2^31 - 1
//   int32, float32: 4 bytes, little-endian; byte: 1 byte
//
// target names who gets the node as a member variable: 0 nobody, 1 the root node of the
// file, 2 the owner the caller passed to the reader. The member name is then that
// member's name (ignored for target 0).
//
// Property values, by kind (ScenePropertyKind):
//
//    0 Position        x, y (float32), type (byte: 0 points, 1 percent of the parent's size)
//    1 Size            width, height (float32), type (byte: 0 points, 1 percent)
//    2 Point           x, y (float32)
//    3 PointLock       x, y (float32)
//    4 ScaleLock       x, y (float32)
//    5 Degrees         float32
//    6 Integer         int32
//    7 Float           float32
//    8 FloatVar        value, variance (float32)
//    9 Check           byte (0 false, else true)
//   10 SpriteFrame     string: a frame of the sprite-frame cache, else an image file
//   11 Texture         string: an image file
//   12 Byte            byte
//   13 Color3          r, g, b (bytes)
//   14 Color4FVar      r, g, b, a, then the variance's r, g, b, a (float32)
//   15 Flip            x, y (bytes, 0 false)
//   16 BlendFunc       source, destination (int32, GL blend factors)
//   17 FntFile         string
//   18 Text            string
//   19 FontTTF         string
//   20 IntegerLabeled  int32
//   21 Block           selector (string), target (byte, as for members)
//   22 Animation       string: an animation of the animation cache
//   23 SubFile         string: another scene file, whose root becomes a child of the node
//   24 String          string
//   25 BlockControl    selector (string), target (byte), control events (int32)
//   26 FloatScale      float32
//   27 FloatXY         x, y (float32)
//
// The root's parent size (for percent values) is the caller's, by default the window's.
// Nodes nest at most 128 deep and sub-files 16 deep; a sub-file that includes itself,
// directly or through others, is refused.

#include <cstdint>

namespace engine {

enum class ScenePropertyKind : uint8_t {
    Position = 0,
    Size,
    Point,
    PointLock,
    ScaleLock,
    Degrees,
    Integer,
    Float,
    FloatVar,
    Check,
    SpriteFrame,
    Texture,
    Byte,
    Color3,
    Color4FVar,
    Flip,
    BlendFunc,
    FntFile,
    Text,
    FontTTF,
    IntegerLabeled,
    Block,
    Animation,
    SubFile,
    String,
    BlockControl,
    FloatScale,
    FloatXY,
};
constexpr int kScenePropertyKindCount = 28;

enum class SceneTarget : uint8_t { None = 0, Root = 1, Owner = 2 };
enum class ScenePositionType : uint8_t { Points = 0, PercentOfParent = 1 };
enum class SceneCustomType : uint8_t { Int = 0, Float = 1, Bool = 2, String = 3 };

constexpr char kSceneFileMagic[4] = {'G', 'S', 'C', 'N'};
constexpr uint8_t kSceneFileVersion = 1;
constexpr const char* kSceneFileExtension = ".scn";
constexpr int kSceneMaxNodeDepth = 128;
constexpr int kSceneMaxSubFileDepth = 16;

}  // namespace engine
