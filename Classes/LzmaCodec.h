#pragma once
// One-call LZMA compression and decompression over the LZMA SDK, with the SDK's usual
// parameters: 5 properties bytes, no end mark. Results are the SDK's SRes codes
// (0 = SZ_OK; 7 = SZ_ERROR_OUTPUT_EOF when the output does not fit; 6 = SZ_ERROR_INPUT_EOF
// when the input ends early).

#include <cstddef>

constexpr size_t kLzmaPropsSize = 5;

// level 0..9 (-1: default 5); dictSize 0: the level's default; lc, lp, pb, fb,
// numThreads -1: defaults.
int LzmaCompress(unsigned char* dest, size_t* destLen, const unsigned char* src, size_t srcLen,
                 unsigned char* outProps, size_t* outPropsSize, int level, unsigned dictSize, int lc, int lp, int pb,
                 int fb, int numThreads);

// *destLen: capacity in, bytes produced out; *srcLen: bytes available in, used out.
int LzmaUncompress(unsigned char* dest, size_t* destLen, const unsigned char* src, size_t* srcLen,
                   const unsigned char* props, size_t propsSize);

// The same into a malloc'd buffer that grows as decoded data arrives, up to maxLen bytes
// (where decoding stops, as with a destination of that size). *dest is always the
// buffer's current address (null before the first byte), for the caller to free whatever
// the result; *destLen is the bytes produced.
int LzmaUncompressGrowing(unsigned char** dest, size_t* destLen, size_t maxLen, const unsigned char* src,
                          size_t* srcLen, const unsigned char* props, size_t propsSize);
