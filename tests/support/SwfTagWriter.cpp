/*
 * Builds tag bodies as byte vectors that still need a tag header around them. The functions fill a
 * local SwfBitWriter in field order and return its bytes, so no state passes between calls. Two
 * private helpers hold shared layouts: the id and name list of exports, imports and symbol
 * classes, and the fields that open a lossless bitmap. Lossless pixels and alpha are
 * zlib-compressed here, while JPEG and ABC blocks are copied as given. Numbers are cast without a
 * range check, so callers keep them within their fields.
 */
#include "tests/support/SwfTagWriter.h"

#include "tests/support/SwfBitWriter.h"
#include "tests/support/SwfWriter.h"

namespace testsupport {

namespace {

// The count is 16 bits wide, so a list holds at most 65535 entries. Order and duplicates are kept,
// and an empty list gives just the zero count.
Bytes entriesBody(const IdNames& entries) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(entries.size()));
    for (const auto& entry : entries) {
        out.writeU16(static_cast<uint32_t>(entry.first));
        out.writeString(entry.second);
    }
    return out.bytes();
}

void writeLosslessHeader(SwfBitWriter& out, int id, int format, int width, int height) {
    out.writeU16(static_cast<uint32_t>(id));
    out.writeU8(static_cast<uint32_t>(format));
    out.writeU16(static_cast<uint32_t>(width));
    out.writeU16(static_cast<uint32_t>(height));
}

}  // namespace

Bytes losslessBody(int id, int format, int width, int height, const Bytes& data, int tableSize) {
    SwfBitWriter out;
    writeLosslessHeader(out, id, format, width, height);
    // Only format 3 has this byte. It stores the entry count less one, so 256 entries fit as 255,
    // and tableSize must be 1 to 256.
    if (format == 3) out.writeU8(static_cast<uint32_t>(tableSize - 1));
    out.writeBytes(SwfWriter::zlibCompress(data));
    return out.bytes();
}

Bytes losslessHeaderOnly(int id, int format, int width, int height) {
    SwfBitWriter out;
    writeLosslessHeader(out, id, format, width, height);
    return out.bytes();
}

Bytes jpegBody(int id, const Bytes& jpeg) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    out.writeBytes(jpeg);
    return out.bytes();
}

Bytes jpeg3Body(int id, const Bytes& jpeg, const Bytes& alpha) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    // The size of the JPEG part alone; a reader needs it to find where the alpha stream starts.
    out.writeU32(static_cast<uint32_t>(jpeg.size()));
    out.writeBytes(jpeg);
    out.writeBytes(SwfWriter::zlibCompress(alpha));
    return out.bytes();
}

Bytes nativeImageBody(int id, int width, int height, bool compressed, const Bytes& data, int64_t declaredLength) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    out.writeU16(static_cast<uint32_t>(width));
    out.writeU16(static_cast<uint32_t>(height));
    out.writeU8(compressed ? 1 : 0);
    // Counts the bytes before compression: 400 bytes of pixels give 400 whatever zlib makes of
    // them. A declaredLength of 0 or more replaces it, even when it disagrees with the data.
    out.writeU32(static_cast<uint32_t>(declaredLength >= 0 ? declaredLength : int64_t(data.size())));
    out.writeBytes(compressed ? SwfWriter::zlibCompress(data) : data);
    return out.bytes();
}

Bytes exportBody(const IdNames& entries) { return entriesBody(entries); }

Bytes importBody(const std::string& url, const IdNames& entries) {
    SwfBitWriter out;
    out.writeString(url);
    out.writeBytes(entriesBody(entries));
    return out.bytes();
}

Bytes symbolClassBody(const IdNames& entries) { return entriesBody(entries); }

Bytes frameLabelBody(const std::string& label) {
    SwfBitWriter out;
    out.writeString(label);
    return out.bytes();
}

// The flags are the low byte of a 32-bit little-endian field, hence the three zeros.
Bytes fileAttributesBody(uint8_t flags) { return {flags, 0, 0, 0}; }

Bytes doAbcBody(uint32_t flags, const std::string& name, const Bytes& block) {
    SwfBitWriter out;
    out.writeU32(flags);
    out.writeString(name);
    out.writeBytes(block);
    return out.bytes();
}

Bytes sceneAndFrameLabelBody(const IdNames& scenes, const IdNames& labels) {
    SwfBitWriter out;
    // Counts, offsets and frames are variable-length here, not 16-bit as in entriesBody: 5 takes
    // one byte and 200 takes two.
    out.writeVU32(static_cast<uint32_t>(scenes.size()));
    for (const auto& scene : scenes) {
        out.writeVU32(static_cast<uint32_t>(scene.first));
        out.writeString(scene.second);
    }
    out.writeVU32(static_cast<uint32_t>(labels.size()));
    for (const auto& label : labels) {
        out.writeVU32(static_cast<uint32_t>(label.first));
        out.writeString(label.second);
    }
    return out.bytes();
}

Bytes fontNameBody(int fontId, const std::string& name, const std::string& notice) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(fontId));
    out.writeString(name);
    out.writeString(notice);
    return out.bytes();
}

Bytes idBody(int id, int filler) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    // A filler of 3 gives a five-byte body; zero or less leaves just the id.
    for (int i = 0; i < filler; ++i) out.writeU8(0xAB);
    return out.bytes();
}

}  // namespace testsupport
