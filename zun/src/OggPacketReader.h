#pragma once
// Reads the packets of an Ogg stream page by page through a stream cursor, as far as the
// Vorbis cursor needs to look at its headers before handing the stream to stb_vorbis.

#include <cstdint>

namespace zun {

class StreamCursorInterface;

class OggPacketReader {
public:
    explicit OggPacketReader(StreamCursorInterface* stream) : m_stream(stream) {}

    // Moves to the start of the next packet (past what is left of the current one); false
    // at the end of the stream or at a page that is not one.
    bool BeginPacket();
    // Takes n bytes of the current packet into out (or skips them when out is null); false
    // when the packet or the stream ends first.
    bool Take(unsigned char* out, uint32_t n);
    bool TakeU32(uint32_t& value);

private:
    bool NextSegment();
    bool ReadPage();
    bool FinishPacket();
    bool Consume(unsigned char* out, uint32_t n);

    StreamCursorInterface* m_stream;
    unsigned char m_lacing[255];
    int m_segmentCount = 0;
    int m_segmentIndex = 0;
    uint32_t m_left = 0;
    // The current segment is full (255 bytes), so the packet goes on behind it.
    bool m_continues = false;
    bool m_inPacket = false;
};

}  // namespace zun
