#pragma once
// Stream type 1: a file opened through the engine file system. The size is measured once,
// at construction; each cursor holds its own open file.

#include "zun/src/SAllocator.h"
#include "zun/src/StreamInterface.h"

namespace zun {

class FileSystemInterface;

class StreamCFile : public StreamInterface {
public:
    // A null path leaves the stream empty.
    explicit StreamCFile(const char* path);

    // Measures the file (size 0 when it does not open).
    void Init() override;
    StreamCursorInterface* CreateNewCursor() override;
    void DestroyCursor(StreamCursorInterface* cursor) override;
    int GetType() override { return 1; }

    const char* GetPath() const { return m_path.c_str(); }
    FileSystemInterface* GetFileSystem() const { return m_fileSystem; }

private:
    ZunString m_path;
    FileSystemInterface* m_fileSystem = nullptr;
};

// The registered factory: the parameter is the path.
StreamInterface* StreamCFileFactory(void* params);

}  // namespace zun
