/*
 * Collects bytes in a chain of blocks and finally joins them. append and heldAfter both take block
 * sizes from nextBlockSize, so the forecast of one matches what the other allocates. m_writeBlock
 * and m_writeOffset mark the next free byte; flatten resets them with the blocks, so the body can
 * be filled again.
 */
#include "net/GrowingBody.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

// With 0 or 16 KiB held the next block is 16 KiB, with 64 KiB held it is 64 KiB, and from 256 KiB
// on it stays at 256 KiB.
uint32_t GrowingBody::nextBlockSize(uint64_t held) {
    return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(held, kFirstBlock), kStep));
}

// Appending 40000 bytes to an empty body takes blocks of 16384, 16384 and 32768 bytes, so the
// result is 65536.
uint64_t GrowingBody::heldAfter(size_t length) const {
    uint64_t held = m_held;
    uint64_t missing = m_size + length > held ? m_size + length - held : 0;
    while (missing > 0) {
        uint32_t block = nextBlockSize(held);
        held += block;
        missing -= std::min<uint64_t>(missing, block);
    }
    return held;
}

bool GrowingBody::append(const void* bytes, size_t length) {
    // Every block is allocated before a byte is copied: a failure appends nothing.
    size_t blocksBefore = m_blocks.size();
    uint64_t heldBefore = m_held;
    while (m_size + length > m_held) {
        uint32_t capacity = nextBlockSize(m_held);
        uint8_t* block = new (std::nothrow) uint8_t[capacity];
        if (!block) {
            m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(blocksBefore), m_blocks.end());
            m_held = heldBefore;
            return false;
        }
        m_blocks.push_back(Block{std::unique_ptr<uint8_t[]>(block), capacity});
        m_held += capacity;
    }
    const auto* from = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        Block& block = m_blocks[m_writeBlock];
        // A block filled to its last byte is left only when more bytes arrive, since the next
        // block may not exist before then.
        if (m_writeOffset == block.capacity) {
            ++m_writeBlock;
            m_writeOffset = 0;
            continue;
        }
        size_t n = std::min<size_t>(length, block.capacity - m_writeOffset);
        std::memcpy(block.bytes.get() + m_writeOffset, from, n);
        from += n;
        length -= n;
        m_writeOffset += static_cast<uint32_t>(n);
        m_size += n;
    }
    return true;
}

MemoryDataStreamPtr GrowingBody::flatten() {
    if (m_size > std::numeric_limits<uint32_t>::max()) return MemoryDataStreamPtr();
    MemoryDataStreamPtr whole(new MemoryDataStream(static_cast<uint32_t>(m_size)));
    // Tested before the loop frees a block, so a failure leaves the body as it was.
    if (m_size > 0 && whole->data() == nullptr) return MemoryDataStreamPtr();
    uint64_t left = m_size;
    for (Block& block : m_blocks) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, block.capacity));
        if (n > 0) whole->write(block.bytes.get(), n);
        left -= n;
        block.bytes.reset();
    }
    m_blocks.clear();
    m_size = m_held = 0;
    m_writeBlock = 0;
    m_writeOffset = 0;
    return whole;
}
