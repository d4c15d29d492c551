#pragma once
// The reader of the player's own ".fnt" bitmap fonts. All integers are big-endian and
// offsets absolute:
//
//   0   12 bytes, not interpreted      28  V: size value (unsigned)
//   12  N: number of glyph slots       32  E: extra advance in pixels
//   16  W: cell width in pixels        36  F: character code of slot 0
//   20  H: cell height in pixels       40  offset table, N + 1 entries: slot i occupies
//   24  baseline                           offset[i] up to offset[i + 1]
//
// A glyph record: L and R (16 bits each, the ink's left and right column), then W x H
// pixels in rows, run-length coded: a control byte k, count (k & 0x7F) + 1, then one pixel
// repeated count times (k & 0x80) or count pixels. A pixel's bytes are alpha, blue, green,
// red.
//
// The file is read whole or, when the host asks so, glyph by glyph from the open file. A
// file whose offset table or records lie outside it, whose offsets decrease or whose cells
// are larger than 4096 x 4096 has no glyphs (one log line).

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/MemBuf.h"
#include "swf/render/BitmapFontEntity.h"

namespace swf {

class File;

class default_bitmap_font_entity : public bitmap_font_entity {
public:
    static constexpr int kHeaderSize = 40;
    static constexpr int kMaxCellSide = 4096;

    default_bitmap_font_entity(BitmapGlyphProvider* provider, const String& path, bool loadWhole);
    ~default_bitmap_font_entity() override;

    using bitmap_font_entity::getCharImage;
    bool getCharImage(bitmap_glyph_data* data, int code, int pixelSize, bitmap_glyph_metrics* metrics) override;

    // False for a file that did not open or was refused.
    bool hasGlyphs() const { return m_slotCount > 0; }
    int getSlotCount() const { return m_slotCount; }
    int getFirstCode() const { return m_firstCode; }

private:
    // Reads and checks the header and the offset table; false (logged) when refused.
    bool readPrefix(File* file, int fileSize);
    // The big-endian word at a byte offset of the prefix.
    int32_t prefixWord(int offset) const;
    uint32_t slotOffset(int slot) const { return uint32_t(prefixWord(kHeaderSize + 4 * slot)); }
    // The bytes of a slot's record, or null.
    const uint8_t* recordBytes(uint32_t start, uint32_t end);
    void decode(const uint8_t* pixels, int count);

    array<uint32_t> m_pixels;
    MemBuf m_readBuffer;
    MemBuf m_prefix;
    MemBuf m_data;
    File* m_file = nullptr;
    int m_slotCount = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_baseline = 0;
    int m_extraAdvance = 0;
    int m_firstCode = 0;
};

}  // namespace swf
