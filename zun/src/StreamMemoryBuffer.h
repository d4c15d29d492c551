#pragma once
// Stream type 0: bytes held in memory (whole files read into RAM, decoded PCM).

#include "zun/src/StreamInterface.h"

namespace zun {

struct StreamMemoryBufferParams {
    unsigned char* m_buffer = nullptr;
    int m_size = 0;
    // Keep a private copy of the bytes.
    unsigned char m_copy = 0;
    // Become the owner of the given buffer (freed with ZunFree).
    unsigned char m_takeOwnership = 0;
};

class StreamMemoryBuffer : public StreamInterface {
public:
    // Null params leave the stream empty.
    explicit StreamMemoryBuffer(const StreamMemoryBufferParams* params);
    ~StreamMemoryBuffer() override;

    StreamCursorInterface* CreateNewCursor() override;
    void DestroyCursor(StreamCursorInterface* cursor) override;
    int GetType() override { return 0; }

    unsigned char* GetBuffer() const { return m_buffer; }
    bool IsOwned() const { return m_owned; }

private:
    unsigned char* m_buffer = nullptr;
    bool m_owned = true;
};

// The registered factory: the parameter points to StreamMemoryBufferParams.
StreamInterface* StreamMemoryBufferFactory(void* params);

}  // namespace zun
