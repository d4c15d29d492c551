/*
 * Folds a text byte by byte into three running hashes; a null text leaves the key of the empty
 * name.
 */
#include "Classes/StringFindKey.h"

StringFindKey::StringFindKey(const char* text) {
    if (!text) return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Multiplication comes before the XOR: "a" gives 5381 * 13 = 69953, then 69953 ^ 97 =
        // 69920.
        h0 = h0 * 13u ^ *p;
        h1 = h1 * 31u + *p;
        h2 = h2 * 131u ^ *p;
        nonEmpty = 1;
    }
}

StringFindKey StringFindKey::fromHashes(uint32_t a, uint32_t b, uint32_t c) {
    StringFindKey key;
    key.h0 = a;
    key.h1 = b;
    key.h2 = c;
    key.nonEmpty = 1;
    return key;
}
