#pragma once
// Little-endian integers read from bytes in memory (file headers, chunk fields, ADPCM
// block headers).

#include <cstdint>

namespace zun {

inline uint16_t LittleEndianU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline int16_t LittleEndianS16(const unsigned char* p) { return static_cast<int16_t>(LittleEndianU16(p)); }

inline uint32_t LittleEndianU32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace zun
