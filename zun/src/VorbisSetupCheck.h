#pragma once
// Checks the codebooks of a Vorbis setup header (the third packet) before the stream is
// handed to stb_vorbis, which builds every codebook the header declares: a few bytes can
// declare millions of entries, and sorting them takes seconds. A codebook is refused as
// the reference decoder refuses it (entries and dimensions past 24 bits, lengths or
// values that need more bits than the packet has left, a run longer than its code length
// allows), and all codebooks together may not ask for more work than the packet's size
// can justify: entries x dimensions at most kWorkPerSetupBit per bit of the packet.

#include <cstdint>

namespace zun {

class StreamCursorInterface;

constexpr uint64_t kWorkPerSetupBit = 16;
// Setup headers are a few kilobytes; one larger than this is refused unread.
constexpr uint32_t kMaxSetupPacket = 4u << 20;

// True when the stream's codebooks may be built, or when the stream is no Vorbis stream
// the check understands (the library refuses it then). Leaves the cursor where it was.
bool VorbisSetupFits(StreamCursorInterface* stream);

// The same over the setup packet's bytes.
bool VorbisSetupPacketFits(const unsigned char* packet, uint32_t size);

}  // namespace zun
