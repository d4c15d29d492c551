/*
 * Builds a byte buffer by appending: numbers are split into bytes low end first, so the result
 * doesn't depend on the machine's byte order, and each value goes through bytes, which makes room
 * before it copies.
 */
#include "Classes/BinDataWriter.h"

#include <cstring>

void BinDataWriter::reserveFor(size_t more) {
    size_t needed = m_data.size() + more;
    if (needed <= m_data.capacity()) return;
    // With 1000 of 1024 bytes used, 3000 more need 4000; doubling gives only 2048, so 4000 is
    // taken.
    size_t capacity = m_data.capacity() ? m_data.capacity() * 2 : kInitialCapacity;
    if (capacity < needed) capacity = needed;
    m_data.reserve(capacity);
}

void BinDataWriter::bytes(const void* data, size_t size) {
    reserveFor(size);
    const auto* p = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), p, p + size);
}

void BinDataWriter::u16(uint16_t value) {
    uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    bytes(b, sizeof b);
}

void BinDataWriter::u32(uint32_t value) {
    uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 24)};
    bytes(b, sizeof b);
}

void BinDataWriter::f32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
}

void BinDataWriter::key(const StringFindKey& key) {
    u32(key.h0);
    u32(key.h1);
    u32(key.h2);
}

std::vector<uint32_t> BinDataWriter::stringTable(const std::vector<std::string>& strings) {
    std::vector<uint32_t> offsets;
    std::string table;
    for (const std::string& s : strings) {
        offsets.push_back(static_cast<uint32_t>(table.size()));
        // Stops at a zero inside the string. "ab" and "cde" get offsets 0 and 3, and their 7 bytes
        // are padded to 8.
        table.append(s.c_str());
        table.push_back('\0');
    }
    table.resize((table.size() + 3) / 4 * 4, '\0');
    u32(static_cast<uint32_t>(table.size()));
    bytes(table.data(), table.size());
    return offsets;
}
