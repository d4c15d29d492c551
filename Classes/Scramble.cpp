#include "Classes/Scramble.h"

#include <mutex>

namespace scramble {

namespace {

// WELL512a: 16 words of state, one 32-bit output per step.
class Well512 {
public:
    uint32_t next() {
        uint32_t a = m_state[m_index];
        uint32_t c = m_state[(m_index + 13) & 15];
        uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
        c = m_state[(m_index + 9) & 15];
        c ^= c >> 11;
        a = m_state[m_index] = b ^ c;
        uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
        m_index = (m_index + 15) & 15;
        a = m_state[m_index];
        m_state[m_index] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
        return m_state[m_index];
    }

private:
    // The store's fixed seed. Changing it makes every packed file unreadable.
    uint32_t m_state[16] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au, 0x510E527Fu, 0x9B05688Cu,
                            0x1F83D9ABu, 0x5BE0CD19u, 0xCBBB9D5Du, 0x629A292Au, 0x9159015Au, 0x152FECD8u,
                            0x67332667u, 0x8EB44A87u, 0xDB0C2E0Du, 0x47B5481Du};
    unsigned m_index = 0;
};

uint8_t s_table[1024];
std::once_flag s_built;

void build() {
    Well512 generator;
    // A first byte of 0 would read as "not built yet": draw again until it is not.
    while (s_table[0] == 0)
        for (uint8_t& byte : s_table) byte = static_cast<uint8_t>(generator.next() & 0xFF);
}

}  // namespace

const uint8_t* table() {
    std::call_once(s_built, build);
    return s_table;
}

void apply(void* buffer, size_t length) {
    if (!buffer || length == 0) return;
    uint8_t key = table()[length % 1024];
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Word-wide XOR for the bulk: the whole buffer shares one key byte.
    uint64_t wide = 0x0101010101010101ull * key;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        __builtin_memcpy(&w, bytes + i, 8);
        w ^= wide;
        __builtin_memcpy(bytes + i, &w, 8);
    }
    for (; i < length; ++i) bytes[i] ^= key;
}

}  // namespace scramble
