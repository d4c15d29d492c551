/*
 * Walks the bits of a Vorbis setup packet without building anything, to decide whether its
 * codebooks are affordable. VorbisSetupFits gathers the packet from the stream,
 * VorbisSetupPacketFits checks its header and loops over the codebooks, and CheckCodebook reads
 * each one through a shared BitReader. The reader must end exactly where the next codebook begins,
 * so fields are read even when their values are unused. Running out of bits or missing the sync
 * pattern counts as not understood and passes, while a codebook over the limits is refused.
 */
#include "zun/src/VorbisSetupCheck.h"

#include <cmath>
#include <cstring>

#include "zun/src/FileIOHooks.h"
#include "zun/src/OggPacketReader.h"
#include "zun/src/SAllocator.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

namespace {

constexpr unsigned char kSetupPacket = 5;
constexpr uint32_t kCodebookSync = 0x564342;
constexpr int kSetupHeaderSize = 7;  // packet type and "vorbis"

// Vorbis bit packing: least significant bit first.
class BitReader {
public:
    // Widened before multiplying, since size * 8 would wrap in 32 bits from 512 MB up.
    BitReader(const unsigned char* bytes, uint32_t size) : m_bytes(bytes), m_bits(static_cast<uint64_t>(size) * 8) {}

    // False when the packet ends first.
    bool Read(int count, uint32_t& value) {
        if (m_position + static_cast<uint64_t>(count) > m_bits) return false;
        value = 0;
        for (int i = 0; i < count; ++i, ++m_position)
            value |= static_cast<uint32_t>((m_bytes[m_position >> 3] >> (m_position & 7)) & 1) << i;
        return true;
    }
    uint64_t BitsLeft() const { return m_bits - m_position; }
    uint64_t BytesLeft() const { return (m_bits - m_position) / 8; }

private:
    const unsigned char* m_bytes;
    uint64_t m_bits;
    uint64_t m_position = 0;
};

// Bits needed to hold value: 0 gives 0, 7 gives 3, 8 gives 4.
int ILog(uint32_t value) {
    int bits = 0;
    for (; value; value >>= 1) ++bits;
    return bits;
}

// The largest v with v^dimensions <= entries: the value count of a type 1 lookup.
uint64_t Lookup1Values(uint32_t entries, uint32_t dimensions) {
    if (dimensions == 0) return 0;
    // The floating-point root can land just off a whole number, so the two loops settle it: for 27
    // entries in 3 dimensions, a floor of 2 is raised to 3 because 3^3 <= 27.
    auto values = static_cast<uint64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dimensions)));
    auto power = [&](uint64_t base) { return std::pow(static_cast<double>(base), static_cast<double>(dimensions)); };
    while (values > 0 && power(values) > entries) --values;
    while (power(values + 1) <= entries) ++values;
    return values;
}

enum class Verdict { kFits, kRefused, kNotUnderstood };

// One codebook; adds its work to *work.
Verdict CheckCodebook(BitReader& bits, uint64_t* work) {
    uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
    if (!bits.Read(24, sync) || !bits.Read(16, dimensions) || !bits.Read(24, entries) || !bits.Read(1, ordered))
        return Verdict::kNotUnderstood;
    if (sync != kCodebookSync) return Verdict::kNotUnderstood;
    // With 128 dimensions (8 bits), 65535 entries (16 bits) just pass, while 65536 need 17 bits
    // and are refused.
    if (ILog(dimensions) + ILog(entries) > 24) return Verdict::kRefused;
    *work += static_cast<uint64_t>(entries) * (dimensions ? dimensions : 1);
    if (!ordered) {
        uint32_t sparse = 0;
        if (!bits.Read(1, sparse)) return Verdict::kNotUnderstood;
        // Every entry costs at least one bit (sparse) or five.
        if ((static_cast<uint64_t>(entries) * (sparse ? 1 : 5) + 7) / 8 > bits.BytesLeft()) return Verdict::kRefused;
        for (uint32_t i = 0; i < entries; ++i) {
            uint32_t used = 1, length = 0;
            if (sparse && !bits.Read(1, used)) return Verdict::kNotUnderstood;
            if (used && !bits.Read(5, length)) return Verdict::kNotUnderstood;
        }
    } else {
        uint32_t length = 0;
        if (!bits.Read(5, length)) return Verdict::kNotUnderstood;
        ++length;
        for (uint32_t i = 0; i < entries;) {
            uint32_t run = 0;
            // The run length takes just enough bits for the entries left. At length 3, a run of 8
            // passes since (8 - 1) >> 2 is 1, and a run of 9 gives 2 and is refused.
            if (!bits.Read(ILog(entries - i), run)) return Verdict::kNotUnderstood;
            // A run of codes of one length cannot hold more than that length allows.
            if (length > 32 || run > entries - i || (run > 0 && ((run - 1) >> (length - 1)) > 1))
                return Verdict::kRefused;
            i += run;
            // The length grows even after a run of 0, so the limit of 32 also ends a chain of
            // empty runs.
            ++length;
        }
    }
    uint32_t lookup = 0;
    if (!bits.Read(4, lookup)) return Verdict::kNotUnderstood;
    if (lookup == 0) return Verdict::kFits;
    if (lookup > 2) return Verdict::kRefused;
    uint32_t minimum = 0, delta = 0, valueBits = 0, sequence = 0;
    if (!bits.Read(32, minimum) || !bits.Read(32, delta) || !bits.Read(4, valueBits) || !bits.Read(1, sequence))
        return Verdict::kNotUnderstood;
    ++valueBits;
    // Type 1 stores one list shared by the dimensions, type 2 a value for each dimension of each
    // entry.
    uint64_t values = lookup == 1 ? Lookup1Values(entries, dimensions) : static_cast<uint64_t>(entries) * dimensions;
    if ((values * valueBits + 7) / 8 > bits.BytesLeft()) return Verdict::kRefused;
    for (uint64_t i = 0; i < values; ++i) {
        uint32_t value = 0;
        if (!bits.Read(static_cast<int>(valueBits), value)) return Verdict::kNotUnderstood;
    }
    return Verdict::kFits;
}

}  // namespace

bool VorbisSetupPacketFits(const unsigned char* packet, uint32_t size) {
    if (size < kSetupHeaderSize || packet[0] != kSetupPacket || std::memcmp(packet + 1, "vorbis", 6) != 0)
        return true;  // the library's to refuse
    BitReader bits(packet + kSetupHeaderSize, size - kSetupHeaderSize);
    // A 100-byte packet allows 100 * 8 * 16 = 12800 units of entries times dimensions.
    uint64_t budget = static_cast<uint64_t>(size) * 8 * kWorkPerSetupBit;
    uint32_t count = 0;
    if (!bits.Read(8, count)) return true;
    uint64_t work = 0;
    // The packet stores the codebook count minus one, so a stored 0 still means one codebook.
    for (uint32_t i = 0; i <= count; ++i) {
        Verdict verdict = CheckCodebook(bits, &work);
        if (verdict == Verdict::kRefused || work > budget) return false;
        if (verdict == Verdict::kNotUnderstood) return true;
    }
    return true;
}

bool VorbisSetupFits(StreamCursorInterface* stream) {
    int start = stream->Tell();
    OggPacketReader reader(stream);
    bool fits = true;
    if (reader.BeginPacket() && reader.BeginPacket() && reader.BeginPacket()) {
        ZunVector<unsigned char> packet;
        unsigned char byte = 0;
        while (fits && reader.Take(&byte, 1)) {
            packet.push_back(byte);
            fits = packet.size() <= kMaxSetupPacket;
        }
        if (fits) fits = VorbisSetupPacketFits(packet.data(), static_cast<uint32_t>(packet.size()));
    }
    // The decoder must start where the check did; a negative Tell falls back to the beginning.
    stream->Seek(start < 0 ? 0 : start, ZUN_SEEK_BEGIN);
    return fits;
}

}  // namespace zun
