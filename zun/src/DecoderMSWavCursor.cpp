/*
 * Fills the decoder's chunk table from the first cursor's stream, then picks a sample reader by
 * that table. The constructor keeps a fixed order: parse if the decoder still needs it, build the
 * reader, copy its track parameters. The table belongs to the decoder, the reader to the cursor.
 * Decode, HasData, Seek and SetLoop forward to the reader and cope with a null one.
 */
#include "zun/src/DecoderMSWavCursor.h"

#include <climits>
#include <cstring>

#include "zun/src/DecoderMSWav.h"
#include "zun/src/FileIOHooks.h"
#include "zun/src/LittleEndian.h"
#include "zun/src/StreamCursorInterface.h"
#include "zun/src/TrackLimits.h"
#include "zun/src/ZunMSWavSubDecoderIMAADPCM.h"
#include "zun/src/ZunMSWavSubDecoderMSADPCM.h"
#include "zun/src/ZunMSWavSubDecoderPCM.h"

namespace zun {

namespace {

// Skips size bytes; false when the stream cannot go that far.
bool Skip(StreamCursorInterface* stream, uint32_t size) {
    // The seek takes a signed int, so a larger size would turn negative and move the stream
    // backwards over chunks already walked.
    if (size > static_cast<uint32_t>(INT_MAX)) return false;
    return stream->Seek(static_cast<int>(size), ZUN_SEEK_CURRENT) == 0;
}

}  // namespace

DecoderMSWavCursor::DecoderMSWavCursor(DecoderMSWav* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream), m_chunk(&decoder->GetWaveChunk()) {
    if (!m_stream) return;
    if (decoder->NeedsParsing()) {
        // The decoder is marked as parsed only after a successful walk, so a failed one is tried
        // again by the next cursor.
        if (!ParseFile()) return;
        decoder->SetParsed();
    }
    m_reader = MakeReader();
    // A reader that reports no channels is dropped, so later calls take the null path.
    if (m_reader && m_reader->GetTrackParams().m_channels <= 0) {
        delete m_reader;
        m_reader = nullptr;
    }
    if (m_reader) m_track = m_reader->GetTrackParams();
}

DecoderMSWavCursor::~DecoderMSWavCursor() { delete m_reader; }

ZunMSWavSubDecoder* DecoderMSWavCursor::MakeReader() {
    if (!m_chunk->IsRiffWave()) return nullptr;
    uint16_t tag = m_chunk->m_formatTag;
    if (tag != WaveChunk::kFormatPCM && tag != WaveChunk::kFormatIMAADPCM && tag != WaveChunk::kFormatMSADPCM) {
        return nullptr;
    }
    // Readers size their buffers by the channels, and voices by the rate.
    if (!IsPlayableTrack("DecoderMSWav", m_chunk->m_channels, m_chunk->m_sampleRate)) return nullptr;
    switch (tag) {
        case WaveChunk::kFormatPCM:
            return new ZunMSWavSubDecoderPCM(m_stream, m_chunk);
        case WaveChunk::kFormatIMAADPCM:
            return new ZunMSWavSubDecoderIMAADPCM(m_stream, m_chunk);
        case WaveChunk::kFormatMSADPCM:
            return new ZunMSWavSubDecoderMSADPCM(m_stream, m_chunk);
        default:
            return nullptr;
    }
}

bool DecoderMSWavCursor::ParseFile() {
    WaveChunk& chunk = *m_chunk;
    chunk.Clear();
    int remembered = m_stream->Tell();
    m_stream->Seek(0, ZUN_SEEK_BEGIN);
    // tail points at the link to fill next, which keeps the data chunks in file order without a
    // search for the last node.
    DataNode** tail = &chunk.m_dataChunks;
    bool isRiff = false;

    while (!m_stream->EndOfStream()) {
        // Chunks are word aligned.
        if ((m_stream->Tell() & 1) && m_stream->Seek(1, ZUN_SEEK_CURRENT) != 0) break;
        // After a 5-byte body that starts at 44 the position is 49, so this header is read from
        // 50.
        unsigned char header[8];
        if (m_stream->Read(header, 8) < 8) break;
        uint32_t size = LittleEndianU32(header + 4);
        bool walkOn = true;
        if (std::memcmp(header, "RIFF", 4) == 0) {
            std::memcpy(chunk.m_riffTag, header, 4);
            chunk.m_riffSize = size;
            unsigned char form[4] = {0, 0, 0, 0};
            m_stream->Read(form, 4);
            std::memcpy(chunk.m_formType, form, 4);
            isRiff = true;
            // The other chunks lie inside the RIFF body, so the walk steps into it instead of
            // skipping m_riffSize bytes.
            continue;
        }
        if (std::memcmp(header, "fmt ", 4) == 0) {
            std::memcpy(chunk.m_fmtTag, header, 4);
            chunk.m_fmtSize = size;
            chunk.m_fmtOffset = m_stream->Tell();
            unsigned char format[16] = {};
            m_stream->Read(format, 16);
            chunk.m_formatTag = LittleEndianU16(format);
            chunk.m_channels = LittleEndianU16(format + 2);
            chunk.m_sampleRate = LittleEndianU32(format + 4);
            chunk.m_avgBytesPerSec = LittleEndianU32(format + 8);
            chunk.m_blockAlign = LittleEndianU16(format + 12);
            chunk.m_bitsPerSample = LittleEndianU16(format + 14);
            // Only the first 16 bytes are decoded here; an 18-byte chunk has 2 more to pass over
            // before the next header.
            if (size > 16) walkOn = Skip(m_stream, size - 16);
        } else if (std::memcmp(header, "fact", 4) == 0) {
            std::memcpy(chunk.m_factTag, header, 4);
            chunk.m_factSize = size;
            unsigned char samples[4] = {0, 0, 0, 0};
            m_stream->Read(samples, 4);
            chunk.m_factSamples = LittleEndianU32(samples);
        } else if (std::memcmp(header, "data", 4) == 0) {
            std::memcpy(chunk.m_dataTag, header, 4);
            chunk.m_dataSize = size;
            DataNode* node = new DataNode();
            if (!node) break;
            // The offset is that of the chunk header, not of the samples: after a 12-byte RIFF
            // header and a 16-byte fmt chunk the samples start at 44 and the node holds 36.
            node->m_offset = m_stream->Tell() - 8;
            node->m_size = size > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int32_t>(size);
            *tail = node;
            // The node is linked before the skip, so a chunk whose stated size runs past the file
            // is kept and the parse still succeeds.
            tail = &node->m_next;
            // A data chunk cut short by the end of the file ends the walk.
            walkOn = Skip(m_stream, size);
        } else {
            walkOn = Skip(m_stream, size);
        }
        // The first chunk must be "RIFF".
        if (!isRiff || !walkOn) break;
    }

    if (!chunk.m_dataChunks) return false;
    // Puts the stream back where it was before the walk, or at the start when Tell gave a negative
    // position.
    m_stream->Seek(remembered < 0 ? 0 : remembered, ZUN_SEEK_BEGIN);
    return true;
}

int DecoderMSWavCursor::Decode(void* out, int bytes) { return m_reader ? m_reader->Decode(out, bytes) : 0; }

bool DecoderMSWavCursor::HasData() { return m_reader ? m_reader->HasData() : false; }

int DecoderMSWavCursor::Seek(unsigned sample) { return m_reader ? m_reader->Seek(sample) : -1; }

void DecoderMSWavCursor::SetLoop(bool loop) {
    DecoderCursorInterface::SetLoop(loop);
    if (m_reader) m_reader->SetLoop(loop);
}

}  // namespace zun
