#pragma once
// The bsdiff 4 patch format shared by the diff and the patch:
//
//   0   8  "BSDIFF40"
//   8   8  length of the compressed control block
//   16  8  length of the compressed difference block
//   24  8  size of the new file
//   32  -  control block, difference block, extra block (three bzip2 streams)
//
// Numbers are sign and magnitude, little-endian, with the sign in bit 7 of byte 7. Sizes
// and offsets are 32-bit here: the magnitude is written in bytes 0-3 and read from them
// alone, so files and patches are limited to 2^31-1 bytes.
//
// The control block is a sequence of triples (x, y, z): add x bytes of the difference
// block to the old file's bytes, copy y bytes of the extra block, move the old position
// by z.

#include <cstddef>
#include <cstdint>

namespace patchformat {

constexpr size_t kHeaderSize = 32;
constexpr size_t kNumberSize = 8;
constexpr char kMagic[] = "BSDIFF40";
constexpr int64_t kMaxSize = 0x7FFFFFFF;

inline void writeNumber(int64_t value, uint8_t* out) {
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    for (size_t i = 0; i < kNumberSize; ++i) out[i] = 0;
    for (size_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(magnitude >> (8 * i));
    if (value < 0) out[7] |= 0x80;
}

inline int64_t readNumber(const uint8_t* in) {
    int64_t magnitude = static_cast<int64_t>(in[0]) | static_cast<int64_t>(in[1]) << 8 |
                        static_cast<int64_t>(in[2]) << 16 | static_cast<int64_t>(in[3]) << 24;
    return (in[7] & 0x80) ? -magnitude : magnitude;
}

}  // namespace patchformat
