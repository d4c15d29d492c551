#pragma once
// Checksum of a client frame's body: 32-bit FNV-1a over the bytes taken as signed (so bytes
// 0x80..0xFF also flip the upper 24 bits), then five mixing steps of our own that alternate
//   h += h << add      and      h ^= h >> xor (arithmetic, h taken as signed)
// starting and ending with an adding step. The server checks frames with the same shifts;
// the test peer reads them from this header, so keep the names and the one-line form.

#include <cstdint>

constexpr int kHashMixShift1 = 13;  // add
constexpr int kHashMixShift2 = 7;   // xor
constexpr int kHashMixShift3 = 3;   // add
constexpr int kHashMixShift4 = 17;  // xor
constexpr int kHashMixShift5 = 5;   // add

constexpr uint32_t kHashOffsetBasis = 2166136261u;
constexpr uint32_t kHashPrime = 16777619u;

uint32_t cacleHashCode(const void* bytes, uint32_t length);
