#pragma once
// A small skeleton (data version "2.3", 24 frames per second) and its texture atlas in
// the skeletal runtime's XML format, and a writer of the binary forms that tests use to
// state the bytes they expect without the converter's own writer.
//
// Armature "hero": bone "body" at (100, 50); "arm" its child at (120, 50) turned by 90
// degrees; "hat" its child at (100, 20) with fixed rotation and scale mode 0. One slot
// per bone (z 0, 1, 2) with one image each. Animations:
//   "walk" (4 frames, once, easing NaN): main frames of 2 and 2 frames, the second with
//       event "complete"; "body" tweens linearly from x 100 to 108 over its first 2
//       frames (the second frame's event "somethingElse" is no event); "arm" holds its
//       bind pose hidden ("hide" 1) with a colour transform and event "start"; "hat" has
//       no timeline.
//   "turn" (4 frames, for ever): "body" turns from 0 to 90 degrees over 2 frames.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

extern const char kDBonesSkeletonXml[];
extern const char kDBonesAtlasXml[];

// Little-endian values, keys as the three name hashes.
class DBonesBytes {
public:
    void u16(uint16_t v);
    void s16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u32(uint32_t v);
    void f32(float v);
    // The three hashes of a name.
    void key(const char* name);
    // Size, then the strings zero-terminated and zero-padded to a multiple of 4.
    void strings(const std::vector<std::string>& list);
    // An absent transform block, or a present one with its eight floats (angles in
    // degrees here, written in radians).
    void noTransform() { u16(0); }
    void transform(float x, float y, float skXDegrees, float skYDegrees, float scX, float scY, float pX, float pY);

    std::vector<uint8_t> bytes;
};

// The fixture atlas's 64 x 64 RGBA image: the body's region in the given colour, the arm
// green, the hat blue, the rest transparent.
std::vector<uint8_t> dbonesAtlasImage(uint8_t bodyR, uint8_t bodyG, uint8_t bodyB);

// The converted forms of the fixture, written value by value.
std::vector<uint8_t> expectedDBonesSkeletonBytes();
std::vector<uint8_t> expectedDBonesAtlasBytes();

}  // namespace testsupport
