/*
 * Walks an Ogg stream as packets: ReadPage loads a page's segment table, NextSegment steps through
 * it, and Take and FinishPacket consume the segments' bytes in order. The stream must stand at a
 * page header when the first packet is begun, and nothing else may move it in between, because the
 * segment counters are matched to its position. Take gives no bytes until BeginPacket has
 * succeeded.
 */
#include "zun/src/OggPacketReader.h"

#include <climits>
#include <cstring>

#include "zun/src/FileIOHooks.h"
#include "zun/src/LittleEndian.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

namespace {
constexpr int kPageHeaderSize = 27;
constexpr uint32_t kFullSegment = 255;
}  // namespace

bool OggPacketReader::ReadPage() {
    unsigned char header[kPageHeaderSize];
    if (m_stream->Read(header, kPageHeaderSize) != kPageHeaderSize) return false;
    if (std::memcmp(header, "OggS", 4) != 0) return false;
    m_segmentCount = header[26];
    m_segmentIndex = 0;
    return m_segmentCount == 0 || m_stream->Read(m_lacing, m_segmentCount) == m_segmentCount;
}

bool OggPacketReader::NextSegment() {
    // A loop, because a page may have no segments at all, in which case the next page is read.
    while (m_segmentIndex >= m_segmentCount) {
        if (!ReadPage()) return false;
    }
    m_left = m_lacing[m_segmentIndex++];
    // A packet ends with its first segment shorter than 255 bytes: 600 bytes are laced as 255,
    // 255, 90, and 510 bytes as 255, 255, 0.
    m_continues = m_left == kFullSegment;
    return true;
}

bool OggPacketReader::Consume(unsigned char* out, uint32_t n) {
    if (n == 0) return true;
    if (out) return m_stream->Read(out, static_cast<int>(n)) == static_cast<int>(n);
    return m_stream->Seek(static_cast<int>(n), ZUN_SEEK_CURRENT) == 0;
}

bool OggPacketReader::FinishPacket() {
    for (;;) {
        if (!Consume(nullptr, m_left)) return false;
        m_left = 0;
        if (!m_continues) return true;
        if (!NextSegment()) return false;
    }
}

bool OggPacketReader::BeginPacket() {
    if (m_inPacket && !FinishPacket()) return false;
    if (!NextSegment()) return false;
    m_inPacket = true;
    return true;
}

bool OggPacketReader::Take(unsigned char* out, uint32_t n) {
    while (n > 0) {
        if (m_left == 0) {
            if (!m_continues || !NextSegment()) return false;
            // Back to the loop test, since the new segment may be the empty one that closes a
            // packet.
            continue;
        }
        uint32_t count = n < m_left ? n : m_left;
        if (!Consume(out, count)) return false;
        if (out) out += count;
        m_left -= count;
        n -= count;
    }
    return true;
}

bool OggPacketReader::TakeU32(uint32_t& value) {
    unsigned char bytes[4];
    if (!Take(bytes, 4)) return false;
    value = LittleEndianU32(bytes);
    return true;
}

}  // namespace zun
