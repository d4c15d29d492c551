#pragma once
// The player's pseudo-random numbers: complementary multiply-with-carry with lag 8. One
// global generator serves Math.random, the random action and the player's stirring.

#include <cstdint>

namespace swf {
namespace random {

class Generator {
public:
    Generator();  // seedRandom(987654321)

    // A seed of 0 counts as 12345.
    void seedRandom(uint32_t seed);
    uint32_t nextRandom();
    // (nextRandom() >> 8) / (2^24 - 1), in [0, 1].
    float getUnitFloat();

private:
    uint32_t m_q[8];
    uint32_t m_carry;
    uint32_t m_index;
};

// The global generator.
uint32_t nextRandom();
void seedRandom(uint32_t seed);
float getUnitFloat();

}  // namespace random
}  // namespace swf
