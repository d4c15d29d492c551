#!/usr/bin/env python3
"""Independent model of the player's random generator (complementary multiply-with-carry,
lag 8, seeded by xorshift). Prints the first N outputs for each seed given on the
command line: python3 random_oracle.py N seed..."""
import sys

M32 = 0xFFFFFFFF


def generator(seed):
    if seed == 0:
        seed = 12345
    q = []
    for _ in range(8):
        seed ^= (seed << 13) & M32
        seed ^= seed >> 17
        seed ^= (seed << 5) & M32
        q.append(seed)
    carry, index = 362436, 7
    while True:
        index = (index + 1) & 7
        t = 716514398 * q[index] + carry
        carry = t >> 32
        x = ((t & M32) + carry) & M32
        if x < carry:
            x += 1
            carry += 1
        q[index] = (0xFFFFFFFE - x) & M32
        yield q[index]


count = int(sys.argv[1])
for seed in sys.argv[2:]:
    g = generator(int(seed))
    print(" ".join(str(next(g)) for _ in range(count)))
