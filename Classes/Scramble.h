#pragma once
// The resource store's scramble: every byte of a buffer is XORed with one byte of a
// 1024-byte table, chosen by the buffer's length. Scrambling twice restores the data.
// The table comes from a WELL512a generator with a fixed seed, so the packer and the
// library agree on it.

#include <cstddef>
#include <cstdint>

namespace scramble {

// The table, built on first use.
const uint8_t* table();
// XORs the buffer in place with table()[length % 1024].
void apply(void* buffer, size_t length);

}  // namespace scramble
