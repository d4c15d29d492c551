/*
 * Hashes a byte range in one pass and then scrambles the result with two alternating helper steps;
 * all sums and products wrap modulo 2^32 because they are held unsigned.
 */
#include "net/FrameChecksum.h"

namespace {

uint32_t addShifted(uint32_t h, int shift) { return h + (h << shift); }

// Arithmetic right shift of h read as a signed 32-bit value.
uint32_t xorShifted(uint32_t h, int shift) {
    int32_t signedH = static_cast<int32_t>(h);
    return h ^ static_cast<uint32_t>(signedH >> shift);
}

}  // namespace

uint32_t cacleHashCode(const void* bytes, uint32_t length) {
    const auto* p = static_cast<const int8_t*>(bytes);
    uint32_t h = kHashOffsetBasis;
    for (uint32_t i = 0; i < length; ++i) {
        // Byte 0x7F enters as 0x0000007F, byte 0x80 as 0xFFFFFF80.
        h ^= static_cast<uint32_t>(static_cast<int32_t>(p[i]));  // sign-extended on purpose
        h *= kHashPrime;
    }
    h = addShifted(h, kHashMixShift1);
    h = xorShifted(h, kHashMixShift2);
    h = addShifted(h, kHashMixShift3);
    h = xorShifted(h, kHashMixShift4);
    h = addShifted(h, kHashMixShift5);
    return h;
}
