#pragma once
// The output buffer of the converters to the binary skeleton and atlas forms: values
// appended little-endian; the buffer starts at 1024 bytes and doubles (at least to what
// the next value needs) when full.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/StringFindKey.h"

class BinDataWriter {
public:
    static constexpr size_t kInitialCapacity = 1024;

    void u16(uint16_t value);
    void s16(int16_t value) { u16(static_cast<uint16_t>(value)); }
    void u32(uint32_t value);
    void f32(float value);
    void key(const StringFindKey& key);
    void bytes(const void* data, size_t size);
    // The string table: the strings, each zero-terminated, zero-padded to a multiple of 4,
    // behind its u32 size. Returns each string's offset in the table.
    std::vector<uint32_t> stringTable(const std::vector<std::string>& strings);

    const std::vector<uint8_t>& data() const { return m_data; }
    std::vector<uint8_t> take() { return std::move(m_data); }

private:
    void reserveFor(size_t more);
    std::vector<uint8_t> m_data;
};
