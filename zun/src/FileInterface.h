#pragma once
// An open engine file: the handle the open hook returned and the path it was opened
// under. Owned by whoever opened it and given back only through
// FileSystemInterface::CloseFile.

#include "zun/src/FileIOHooks.h"
#include "zun/src/SAllocator.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class FileInterface : public ZunAllocated {
public:
    enum Kind { KIND_PLAIN = 0, KIND_LIMITED = 1 };

    FileInterface(void* handle, const char* path);
    virtual ~FileInterface();
    FileInterface(const FileInterface&) = delete;
    FileInterface& operator=(const FileInterface&) = delete;

    // Items read; 0 without a buffer, a handle or a read hook.
    virtual int Read(void* buffer, int size, int count);
    // 0 on success; -1 without a handle or a seek hook.
    virtual int Seek(int offset, ZunFileSeekOrigin origin);
    // -1 without a handle or a tell hook.
    virtual int Tell();
    // Items written; 0 without a buffer, a handle or a write hook.
    virtual int Write(const void* buffer, int size, int count);
    virtual const char* GetFilePath() const { return m_path.c_str(); }
    virtual void* GetFilePtr() const { return m_handle; }

    int GetKind() const { return m_kind; }

protected:
    FileInterface(void* handle, const char* path, Kind kind);

    ZunString m_path;
    void* m_handle;
    int m_kind;
};

}  // namespace zun
