/*
 * Spreads a seed over eight state words and then steps through them as a ring; the free functions
 * share one generator. The same seed and calls give the same numbers.
 */
#include "swf/core/Random.h"

namespace swf {
namespace random {

namespace {

Generator g_generator;

}  // namespace

Generator::Generator() { seedRandom(987654321u); }

void Generator::seedRandom(uint32_t seed) {
    // Zero would stay zero through the shifts below and fill the state with zeros.
    if (seed == 0) seed = 12345;
    for (uint32_t& word : m_q) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        word = seed;
    }
    m_carry = 362436;
    // nextRandom advances before it reads, so the first draw uses word 0.
    m_index = 7;
}

uint32_t Generator::nextRandom() {
    m_index = (m_index + 1) & 7;
    const uint64_t t = 716514398ull * m_q[m_index] + m_carry;
    m_carry = static_cast<uint32_t>(t >> 32);
    uint32_t x = static_cast<uint32_t>(t) + m_carry;
    // A sum below m_carry has wrapped past 32 bits.
    if (x < m_carry) {
        ++x;
        ++m_carry;
    }
    m_q[m_index] = 0xFFFFFFFEu - x;
    return m_q[m_index];
}

float Generator::getUnitFloat() {
    return static_cast<float>(static_cast<float>(nextRandom() >> 8) / 16777215.0);
}

uint32_t nextRandom() { return g_generator.nextRandom(); }
void seedRandom(uint32_t seed) { g_generator.seedRandom(seed); }
float getUnitFloat() { return g_generator.getUnitFloat(); }

}  // namespace random
}  // namespace swf
