#pragma once
// A decoder exists once per data source: it knows the format, may keep what was parsed
// from the file once, and makes one cursor per reader.

#include "zun/src/ZunAlloc.h"

namespace zun {

class DecoderCursorInterface;
class StreamCursorInterface;

class DecoderInterface : public ZunAllocated {
public:
    // Decoder type ids, in the order the engine registers their factories.
    enum Type { TYPE_RAW = 0, TYPE_WAV = 1, TYPE_VORBIS = 2, TYPE_MUSEPACK = 3, TYPE_NATIVE = 4 };

    DecoderInterface() = default;
    virtual ~DecoderInterface() = default;
    DecoderInterface(const DecoderInterface&) = delete;
    DecoderInterface& operator=(const DecoderInterface&) = delete;

    virtual void Init() {}
    virtual void Shutdown() {}
    // A new cursor reading through the given stream cursor (which it does not own); its
    // track parameters are filled when this returns.
    virtual DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* stream) = 0;
    // Destroys a cursor; null is ignored.
    virtual void DestroyCursor(DecoderCursorInterface* cursor) = 0;
    virtual int GetType() = 0;
    // The creation parameters, or null.
    virtual void* GetParam() = 0;
};

// Signature of the registered decoder factories.
using DecoderFactory = DecoderInterface* (*)(void* params);

}  // namespace zun
