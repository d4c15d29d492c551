#pragma once
// A reader over one stream, owned by the decoder cursor that asked for it. Seek origins:
// 0 begin, 1 current, 2 end; from the end the offset counts backwards (target = size -
// offset), so offset 0 is the end.

#include "zun/src/ZunAlloc.h"

namespace zun {

class StreamInterface;

class StreamCursorInterface : public ZunAllocated {
public:
    explicit StreamCursorInterface(StreamInterface* stream) : m_stream(stream) {}
    virtual ~StreamCursorInterface() = default;
    StreamCursorInterface(const StreamCursorInterface&) = delete;
    StreamCursorInterface& operator=(const StreamCursorInterface&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}
    // 0 on success, -1 when the target lies outside 0..Size().
    virtual int Seek(int offset, int origin) = 0;
    virtual bool IsSeekable() = 0;
    virtual int Tell() = 0;
    // Bytes read.
    virtual int Read(unsigned char* buffer, int length) = 0;
    // Reads into the memory data points to; a memory cursor instead points data into its
    // own buffer.
    virtual int ReadRef(unsigned char*& data, int length) { return Read(data, length); }
    virtual bool EndOfStream() = 0;
    // True when ReadRef hands out pointers into the stream's memory.
    virtual bool AllowBufferReference() { return false; }
    virtual int Size();

    StreamInterface* GetStream() const { return m_stream; }

protected:
    // Where a seek from position lands (an unknown origin stays at position); the caller
    // refuses a target outside 0..Size().
    static long long SeekTarget(int offset, int origin, int position, int size);

    StreamInterface* m_stream;
};

}  // namespace zun
