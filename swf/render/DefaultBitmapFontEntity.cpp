/*
 * Reads a bitmap font file of big-endian words: a header, a table of glyph offsets, then
 * run-length coded glyph records. The constructor checks the header and table once, and lookups
 * rely on those checks when they subtract offsets. Glyph records come either from memory or from
 * the file kept open, and recordBytes hides the difference. Pixels are decoded into one buffer per
 * entity, which each later decode overwrites.
 */
#include "swf/render/DefaultBitmapFontEntity.h"

#include <cstring>

#include "swf/core/Log.h"
#include "swf/runtime/File.h"

namespace swf {

namespace {

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

int bigEndian16(const uint8_t* bytes) { return int(bytes[0]) << 8 | int(bytes[1]); }

// A value from the file as an int, the nearest limit when it lies beyond.
int clampToInt(double value) {
    // The negated comparison also catches NaN, which becomes 0.
    if (!(value > -2147483648.0)) return value != value ? 0 : INT32_MIN;
    if (value > 2147483647.0) return INT32_MAX;
    return int(value);
}

}  // namespace

default_bitmap_font_entity::default_bitmap_font_entity(BitmapGlyphProvider* provider, const String& path,
                                                       bool loadWhole)
    : bitmap_font_entity(provider, path) {
    File* file = new File(path.c_str(), "rb");
    if (file->getError() || !file->isOpen()) {
        delete file;
        return;
    }
    file->seekToEnd();
    const int size = file->tell();
    file->seek(0);
    if (!readPrefix(file, size)) {
        // With no slots, getCharImage refuses every code.
        m_slotCount = 0;
        delete file;
        return;
    }
    if (!loadWhole) {
        // The entity now owns the open file; the destructor deletes it.
        m_file = file;
        return;
    }
    const int rest = size - m_prefix.size();
    // The array shrinks to the bytes really read, so the bounds check in recordBytes also covers a
    // short read.
    if (rest > 0 && m_data.resize(rest)) m_data.resize(file->readFully(&m_data, rest));
    delete file;
}

default_bitmap_font_entity::~default_bitmap_font_entity() { delete m_file; }

int32_t default_bitmap_font_entity::prefixWord(int offset) const {
    return int32_t(bigEndian32(m_prefix.data() + offset));
}

bool default_bitmap_font_entity::readPrefix(File* file, int fileSize) {
    // The header is read alone first because the slot count in it decides how long the whole
    // prefix is.
    if (fileSize < kHeaderSize || !m_prefix.resize(kHeaderSize) || file->readFully(&m_prefix, kHeaderSize) != kHeaderSize) {
        logError("bitmap font '%s' is malformed: %d bytes\n", getPath().c_str(), fileSize);
        return false;
    }
    const uint32_t sizeValue = uint32_t(prefixWord(28));
    // Any nonzero size gives 1024, apart from rounding.
    if (sizeValue > 0) m_height = float(sizeValue) * (1024.0f / float(sizeValue));
    const int slots = prefixWord(12);
    m_cellWidth = prefixWord(16);
    m_cellHeight = prefixWord(20);
    m_baseline = prefixWord(24);
    m_extraAdvance = prefixWord(32);
    m_firstCode = prefixWord(36);
    if (m_cellWidth < 0 || m_cellHeight < 0 || m_cellWidth > kMaxCellSide || m_cellHeight > kMaxCellSide) {
        logError("bitmap font '%s' is malformed: cells of %d x %d pixels\n", getPath().c_str(), m_cellWidth,
                 m_cellHeight);
        return false;
    }
    // Ten header words plus one offset more than there are slots, the extra one ending the last
    // record: 3 slots take (3 + 11) * 4 = 56 bytes. The 64-bit sum cannot overflow on a huge slot
    // count.
    const int64_t prefixSize = (int64_t(slots) + 11) * 4;
    if (slots < 0 || prefixSize > fileSize || !m_prefix.resize(int(prefixSize))) {
        logError("bitmap font '%s' is malformed: %d glyph slots in %d bytes\n", getPath().c_str(), slots, fileSize);
        return false;
    }
    file->seek(0);
    if (file->readFully(&m_prefix, int(prefixSize)) != prefixSize) {
        logError("bitmap font '%s' is malformed: the offset table cannot be read\n", getPath().c_str());
        return false;
    }
    uint32_t previous = uint32_t(prefixSize);
    for (int i = 0; i <= slots; ++i) {
        const uint32_t offset = slotOffset(i);
        // Offsets must not decrease, nor point into the prefix or past the file. This keeps end -
        // start from wrapping below zero and lets recordBytes subtract the prefix size.
        if (offset < previous || offset > uint32_t(fileSize)) {
            logError("bitmap font '%s' is malformed: glyph offset %u of slot %d\n", getPath().c_str(), offset, i);
            return false;
        }
        previous = offset;
    }
    // Set only after the whole table has passed.
    m_slotCount = slots;
    return true;
}

// Offsets count from the start of the file, while m_data begins after the prefix. The result
// points into a shared buffer; when reading from the file, the next call overwrites it.
const uint8_t* default_bitmap_font_entity::recordBytes(uint32_t start, uint32_t end) {
    const uint32_t length = end - start;
    if (!m_file) {
        const uint32_t at = start - uint32_t(m_prefix.size());
        if (uint64_t(at) + length > uint64_t(m_data.size())) return nullptr;
        return m_data.data() + at;
    }
    if (!m_readBuffer.resize(int(length))) return nullptr;
    m_file->seek(int(start));
    if (m_file->readFully(&m_readBuffer, int(length)) != int(length)) return nullptr;
    return m_readBuffer.data();
}

// A control byte holds a run length less one in its low 7 bits. With the top bit set, one pixel is
// repeated: 0x83 writes the next pixel 4 times. Otherwise that many pixels follow: 0x02 copies 3.
// Runs are cut at the cell's end, and pixels the data does not reach stay zero.
void default_bitmap_font_entity::decode(const uint8_t* bytes, int count) {
    const int total = m_cellWidth * m_cellHeight;
    if (!m_pixels.resize(total)) {
        m_pixels.resize(0);
        return;
    }
    if (total > 0) std::memset(m_pixels.data(), 0, sizeof(uint32_t) * size_t(total));
    int produced = 0;
    int at = 0;
    while (produced < total && at < count) {
        const int control = bytes[at++];
        int run = (control & 0x7f) + 1;
        if (control & 0x80) {
            if (at + 4 > count) break;
            const uint32_t pixel = bigEndian32(bytes + at);
            at += 4;
            for (; run > 0 && produced < total; --run) m_pixels[produced++] = pixel;
            continue;
        }
        for (; run > 0 && produced < total && at + 4 <= count; --run, at += 4) m_pixels[produced++] = bigEndian32(bytes + at);
        // The data ended inside a literal run; up to 3 leftover bytes must not be taken for
        // control bytes.
        if (run > 0 && produced < total) break;
    }
}

bool default_bitmap_font_entity::getCharImage(bitmap_glyph_data* data, int code, int pixelSize,
                                              bitmap_glyph_metrics* metrics) {
    // The advance divides by the size.
    if (pixelSize < 1) return false;
    // Widened first, since the difference of two ints may overflow.
    const int64_t slot = int64_t(code) - m_firstCode;
    if (slot < 0 || slot >= m_slotCount) return false;
    const uint32_t start = slotOffset(int(slot));
    const uint32_t end = slotOffset(int(slot) + 1);
    // Equal offsets mark a slot without a glyph.
    if (start == end) return false;
    const uint8_t* record = recordBytes(start, end);
    const int length = int(end - start);
    // The two 16-bit edges take 4 bytes. This is the last refusal, so a false return leaves both
    // outputs untouched.
    if (!record || length < 4) return false;
    const int left = bigEndian16(record);
    const int right = bigEndian16(record + 2);
    if (data) {
        decode(record + 4, length - 4);
        data->m_pitch = m_cellWidth * 4;
        data->m_width = m_pixels.size() ? m_cellWidth : 0;
        data->m_height = m_pixels.size() ? m_cellHeight : 0;
        // Still owned by the entity and valid until the next decode.
        data->m_pixels = m_pixels.data();
    }
    if (metrics) {
        metrics->m_left = left;
        metrics->m_baseline = m_baseline;
        metrics->m_width = m_cellWidth;
        metrics->m_height = m_cellHeight;
        // Both edge columns are included, hence the 1. With left 2, right 11, extra advance 1 and
        // size 32, the width is 11 and the advance 11 * 32 = 352.
        const double ink = double(right) - double(left) + 1.0 + double(m_extraAdvance);
        metrics->m_advance = clampToInt(ink * double(1024.0f / float(pixelSize)));
    }
    return true;
}

}  // namespace swf
