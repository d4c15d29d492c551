#pragma once
// Reader over a StreamCFile with a file of its own. The position is the cursor's idea of
// the file position; -1 means unknown and is asked from the file when needed.

#include "zun/src/FileInterface.h"
#include "zun/src/StreamCursorInterface.h"

namespace zun {

class StreamCFile;

class StreamCFileCursor : public StreamCursorInterface {
public:
    explicit StreamCFileCursor(StreamCFile* stream);
    // Shutdown().
    ~StreamCFileCursor() override;

    // Opens the file when the cursor has a stream and no file yet.
    void Init() override;
    // Closes the file.
    void Shutdown() override;
    int Seek(int offset, int origin) override;
    bool IsSeekable() override { return true; }
    int Tell() override;
    int Read(unsigned char* buffer, int length) override;
    // True at the end of the file (and without a file).
    bool EndOfStream() override;

    bool IsOpen() const { return m_file != nullptr; }

private:
    // The position, fetched from the file when unknown.
    int KnownPosition();

    FileInterface* m_file = nullptr;
    int m_position = -1;
};

}  // namespace zun
