#pragma once
// Suffix array of a byte string by Larsson and Sadakane's doubling sort, as the binary
// diff needs it to find long matches in the old file.

#include <cstdint>

// index and rank hold size + 1 entries each. On return index lists the start positions
// of all suffixes of data, the empty one (size) included, in lexicographic order; rank is
// working memory (on return, rank[index[i]] == i). size must be below 2^31 - 1.
void sortSuffixes(const uint8_t* data, int32_t size, int32_t* index, int32_t* rank);
