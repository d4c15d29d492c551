#pragma once
// Reader over a StreamMemoryBuffer; ReadRef hands out pointers into the buffer.

#include "zun/src/StreamCursorInterface.h"

namespace zun {

class StreamMemoryBuffer;

class StreamMemoryBufferCursor : public StreamCursorInterface {
public:
    explicit StreamMemoryBufferCursor(StreamMemoryBuffer* stream);

    int Seek(int offset, int origin) override;
    bool IsSeekable() override { return true; }
    int Tell() override { return m_position; }
    int Read(unsigned char* buffer, int length) override;
    // Points data at the position inside the buffer (no copy).
    int ReadRef(unsigned char*& data, int length) override;
    bool EndOfStream() override { return m_position == Size(); }
    bool AllowBufferReference() override { return true; }

private:
    unsigned char* Data() const;
    int Available();

    int m_position = 0;
};

}  // namespace zun
