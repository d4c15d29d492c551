#pragma once
// One reader of a decoder: owns the decoding position and produces interleaved PCM. Reads
// through a stream cursor it is given and does not own (null reads as no data).

#include "zun/src/TrackParams.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class DecoderInterface;
class StreamCursorInterface;

class DecoderCursorInterface : public ZunAllocated {
public:
    DecoderCursorInterface(DecoderInterface* decoder, StreamCursorInterface* stream)
        : m_decoder(decoder), m_stream(stream) {}
    virtual ~DecoderCursorInterface() = default;
    DecoderCursorInterface(const DecoderCursorInterface&) = delete;
    DecoderCursorInterface& operator=(const DecoderCursorInterface&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}
    // Bytes written to out.
    virtual int Decode(void* out, int bytes) = 0;
    // Decodes into the memory buffer points to; a cursor that allows buffer references
    // may point buffer into its stream instead.
    virtual int DecodeRef(void*& buffer, int bytes) { return Decode(buffer, bytes); }
    virtual bool HasData() = 0;
    virtual void Reset() { Seek(0); }
    // How many bytes the cursor can step back; 0 for most.
    virtual int GetRewindLimit() { return 0; }
    virtual void Rewind(int) {}
    // Interactive music: whether the cursor accepts a change to the state called name,
    // and the change itself. Other cursors have no states.
    virtual bool IsStateChangeValid(const char*) { return false; }
    virtual void SetInteractiveMusicState(const char*) {}
    // 0 on success, -1 when the frame cannot be reached.
    virtual int Seek(unsigned sample) = 0;
    virtual void SetLoop(bool loop) { m_loop = loop; }
    virtual StreamCursorInterface* GetStreamCursor() { return m_stream; }
    virtual bool AllowBufferReference() { return false; }

    const TrackParams& GetTrackParams() const { return m_track; }
    bool GetLoop() const { return m_loop; }
    DecoderInterface* GetDecoder() const { return m_decoder; }

protected:
    TrackParams m_track;
    DecoderInterface* m_decoder;
    StreamCursorInterface* m_stream;
    bool m_loop = false;
};

}  // namespace zun
