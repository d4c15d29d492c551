/*
 * Serialises text records into the bodies of static text, editable text and text rendering
 * settings tags. The two text functions write the id and bounds first, then let the has-flags of
 * the record decide which optional fields follow, so a flag and its field always come from the
 * same test, apart from the font class flag. Bit-packed parts are padded to a byte boundary before
 * byte-sized data resumes. The caller must pick bit widths that hold its glyph values, since
 * nothing here computes or checks them.
 */
#include "tests/support/SwfTextWriter.h"

#include "tests/support/SwfBitWriter.h"
#include "tests/support/SwfRecordWriter.h"

namespace testsupport {

Bytes defineEditTextBody(const EditTextRecord& text) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(text.id));
    writeRect(out, text.xMin, text.xMax, text.yMin, text.yMax);
    // The bounds are packed in bits and can end inside a byte. writeBool carries on at the current
    // bit, so without this the flags would start in the last byte of the rectangle.
    out.align();
    // Sixteen flags fill exactly two bytes, high bit first: hasText alone gives 0x80 0x00. Their
    // order is fixed by the format and differs from the order of the optional fields below.
    out.writeBool(text.hasText);
    out.writeBool(text.wordWrap);
    out.writeBool(text.multiline);
    out.writeBool(text.password);
    out.writeBool(text.readOnly);
    out.writeBool(text.hasTextColor);
    out.writeBool(text.hasMaxLength);
    out.writeBool(text.hasFont);
    out.writeBool(text.hasFontClass);
    out.writeBool(text.autoSize);
    out.writeBool(text.hasLayout);
    out.writeBool(text.noSelect);
    out.writeBool(text.border);
    out.writeBool(text.wasStatic);
    out.writeBool(text.html);
    out.writeBool(text.useOutlines);
    if (text.hasFont) {
        out.writeU16(static_cast<uint32_t>(text.fontId));
        out.writeU16(static_cast<uint32_t>(text.fontHeight));
    }
    if (text.hasTextColor) writeRgba(out, text.color[0], text.color[1], text.color[2], text.color[3]);
    if (text.hasMaxLength) out.writeU16(static_cast<uint32_t>(text.maxLength));
    if (text.hasLayout) {
        out.writeU8(static_cast<uint32_t>(text.align));
        out.writeU16(static_cast<uint32_t>(text.leftMargin));
        out.writeU16(static_cast<uint32_t>(text.rightMargin));
        out.writeS16(text.indent);
        out.writeS16(text.leading);
    }
    // Written even when empty, because no flag announces it; a reader expects the terminator
    // before any initial text.
    out.writeString(text.variableName);
    if (text.hasText) out.writeString(text.initialText);
    return out.bytes();
}

Bytes defineTextBody(const StaticTextRecord& text, bool version2) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(text.id));
    writeRect(out, text.xMin, text.xMax, text.yMin, text.yMax);
    MatrixRecord matrix;
    matrix.translateX = text.translateX;
    matrix.translateY = text.translateY;
    writeMatrix(out, matrix);
    out.writeU8(static_cast<uint32_t>(text.glyphBits));
    out.writeU8(static_cast<uint32_t>(text.advanceBits));
    for (const TextRecordEntry& record : text.records) {
        const TextRecordStyle& style = record.style;
        // The high bit marks a style record and keeps this byte from being the zero that ends the
        // list. A font and an x offset give 0x80 + 8 + 1 = 0x89.
        out.writeU8(0x80u | (style.hasFont ? 8u : 0u) | (style.hasColor ? 4u : 0u) | (style.hasY ? 2u : 0u) |
                    (style.hasX ? 1u : 0u));
        if (style.hasFont) out.writeU16(static_cast<uint32_t>(style.fontId));
        if (style.hasColor) {
            if (version2)
                writeRgba(out, style.color[0], style.color[1], style.color[2], style.color[3]);
            else
                writeRgb(out, style.color[0], style.color[1], style.color[2]);
        }
        if (style.hasX) out.writeS16(style.x);
        if (style.hasY) out.writeS16(style.y);
        // The height belongs to the font flag but comes after the offsets, apart from the font id.
        if (style.hasFont) out.writeU16(static_cast<uint32_t>(style.height));
        // One byte, so a record holds at most 255 glyphs.
        out.writeU8(static_cast<uint32_t>(record.glyphs.size()));
        for (const TextGlyphEntry& glyph : record.glyphs) {
            // With the default widths an index must be 0 to 255 and an advance -2048 to 2047.
            out.writeUInt(glyph.index, text.glyphBits);
            out.writeSInt(glyph.advance, text.advanceBits);
        }
        // Three glyphs at 8 + 12 bits take 60 bits, so 4 bits of padding follow before the next
        // record.
        out.align();
    }
    out.writeU8(0);
    return out.bytes();
}

Bytes csmTextSettingsBody(int id, int renderer, int gridFit, int32_t thickness, int32_t sharpness) {
    SwfBitWriter out;
    out.writeU16(static_cast<uint32_t>(id));
    // Two, three and three bits make one byte: renderer 1 with gridFit 2 gives 01 010 000, or
    // 0x50.
    out.writeUInt(static_cast<uint32_t>(renderer), 2);
    out.writeUInt(static_cast<uint32_t>(gridFit), 3);
    out.writeUInt(0, 3);
    out.writeFixedRaw(thickness);
    out.writeFixedRaw(sharpness);
    out.writeU8(0);
    return out.bytes();
}

}  // namespace testsupport
