#pragma once
// The byte source of a data source. Every reader gets a cursor of its own, so several
// emitters can read one source at different positions.

#include "zun/src/ZunAlloc.h"

namespace zun {

class StreamCursorInterface;

class StreamInterface : public ZunAllocated {
public:
    StreamInterface() = default;
    virtual ~StreamInterface() = default;
    StreamInterface(const StreamInterface&) = delete;
    StreamInterface& operator=(const StreamInterface&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}
    // Length of the data in bytes; 0 until known.
    virtual int Size() { return m_size; }
    // A new reader at the start, or null when there is nothing to read.
    virtual StreamCursorInterface* CreateNewCursor() = 0;
    // Takes a cursor back; null is ignored.
    virtual void DestroyCursor(StreamCursorInterface* cursor) = 0;
    // The stream type id: 0 memory, 1 file.
    virtual int GetType() = 0;

protected:
    int m_size = 0;
};

// Signature of the registered stream factories.
using StreamFactory = StreamInterface* (*)(void* params);

}  // namespace zun
