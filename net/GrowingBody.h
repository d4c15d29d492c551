#pragma once
// A response body whose length nobody announced, received in blocks: a block is never
// moved or copied while the body grows, so the body holds at most its bytes plus one
// block. Blocks start small and double up to the step size, so small bodies stay small.
// Once complete, the body is moved into one buffer of exactly its size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/MemoryDataStream.h"

class GrowingBody {
public:
    static constexpr uint32_t kFirstBlock = 16 * 1024;
    static constexpr uint32_t kStep = 256 * 1024;

    GrowingBody() = default;
    GrowingBody(const GrowingBody&) = delete;
    GrowingBody& operator=(const GrowingBody&) = delete;

    uint64_t size() const { return m_size; }
    // The bytes of all blocks.
    uint64_t held() const { return m_held; }
    // What held() becomes once length more bytes are appended.
    uint64_t heldAfter(size_t length) const;
    // False (nothing appended) when a block cannot be allocated.
    bool append(const void* bytes, size_t length);
    // One buffer of exactly size() bytes; each block is freed once copied, and the body is
    // empty afterwards. Null when that buffer cannot be allocated (the body stays).
    MemoryDataStreamPtr flatten();

private:
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t capacity;
    };
    static uint32_t nextBlockSize(uint64_t held);

    std::vector<Block> m_blocks;
    uint64_t m_size = 0;
    uint64_t m_held = 0;
    // Where the next byte goes.
    size_t m_writeBlock = 0;
    uint32_t m_writeOffset = 0;
};
