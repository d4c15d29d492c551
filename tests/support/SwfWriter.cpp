/*
 * Tags are appended to one byte buffer as they are added, while the rectangle, rate, frame count
 * and version stay in separate fields. Those fields are read only when fws() or cws() puts the
 * file together, so setters and tag calls can come in any order and one writer can be finished
 * repeatedly. Nothing is derived from the tags: the caller adds the end tag and sets the frame
 * count.
 */
#include "tests/support/SwfWriter.h"

#include <stdexcept>
#include <zlib.h>

#include "tests/support/SwfRecordWriter.h"

namespace testsupport {

SwfWriter::SwfWriter() = default;

void SwfWriter::setFrameRect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
    m_rect[0] = xMin;
    m_rect[1] = xMax;
    m_rect[2] = yMin;
    m_rect[3] = yMax;
}

std::vector<uint8_t> SwfWriter::tagBytes(int code, const std::vector<uint8_t>& body, bool longHeader) {
    SwfBitWriter out;
    const uint32_t length = static_cast<uint32_t>(body.size());
    // A length of 0x3F in the low six bits marks a long header, so a short one can declare at most
    // 62 bytes. Code 9 with a 3-byte body gives (9 << 6) | 3 = 0x0243.
    if (longHeader || length >= 0x3F) {
        out.writeU16((static_cast<uint32_t>(code) << 6) | 0x3F);
        out.writeU32(length);
    } else {
        out.writeU16((static_cast<uint32_t>(code) << 6) | length);
    }
    out.writeBytes(body);
    return out.bytes();
}

void SwfWriter::addTag(int code, const std::vector<uint8_t>& body, bool longHeader) {
    addRaw(tagBytes(code, body, longHeader));
}

void SwfWriter::addRaw(const std::vector<uint8_t>& bytes) { m_tags.insert(m_tags.end(), bytes.begin(), bytes.end()); }

std::vector<uint8_t> SwfWriter::body() const {
    SwfBitWriter out;
    writeRect(out, m_rect[0], m_rect[1], m_rect[2], m_rect[3]);
    out.writeU16(m_rate);
    out.writeU16(m_frameCount);
    out.writeBytes(m_tags);
    return out.bytes();
}

std::vector<uint8_t> SwfWriter::header(const char* signature, uint32_t length) const {
    SwfBitWriter out;
    out.writeU8(static_cast<uint8_t>(signature[0]));
    out.writeU8(static_cast<uint8_t>(signature[1]));
    out.writeU8(static_cast<uint8_t>(signature[2]));
    out.writeU8(static_cast<uint8_t>(m_version));
    out.writeU32(m_lengthOverridden ? m_declaredLength : length);
    return out.bytes();
}

std::vector<uint8_t> SwfWriter::fws() const {
    const std::vector<uint8_t> rest = body();
    // The 8 is the header's own size, which the declared length includes.
    std::vector<uint8_t> file = header("FWS", static_cast<uint32_t>(rest.size() + 8));
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
}

std::vector<uint8_t> SwfWriter::cws() const {
    const std::vector<uint8_t> rest = body();
    std::vector<uint8_t> file = header("CWS", static_cast<uint32_t>(rest.size() + 8));
    const std::vector<uint8_t> packed = zlibCompress(rest);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

std::vector<uint8_t> SwfWriter::zlibCompress(const std::vector<uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(size);
    if (compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    // compress() has replaced the worst-case bound in size with the real length; uncut, the file
    // would end in stray zero bytes.
    out.resize(size);
    return out;
}

}  // namespace testsupport
