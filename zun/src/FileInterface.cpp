/*
 * Forwards reads, writes, seeks and tells to the shared hooks in FileSystemInterface::m_IOFunc,
 * passing the stored handle. The hook is looked up on each call, so a handle must suit the hooks
 * installed at that moment.
 */
#include "zun/src/FileInterface.h"

#include "zun/src/FileSystemInterface.h"

namespace zun {

FileInterface::FileInterface(void* handle, const char* path) : FileInterface(handle, path, KIND_PLAIN) {}

// A null path is stored as an empty string, so GetFilePath has text to return.
FileInterface::FileInterface(void* handle, const char* path, Kind kind)
    : m_path(path ? path : ""), m_handle(handle), m_kind(kind) {}

// Does not close the handle; _CloseFile does that before deleting the object.
FileInterface::~FileInterface() = default;

int FileInterface::Read(void* buffer, int size, int count) {
    auto read = FileSystemInterface::m_IOFunc.read;
    if (!buffer || !m_handle || !read) return 0;
    return read(buffer, size, count, m_handle);
}

int FileInterface::Seek(int offset, ZunFileSeekOrigin origin) {
    auto seek = FileSystemInterface::m_IOFunc.seek;
    if (!m_handle || !seek) return -1;
    return seek(m_handle, offset, origin);
}

int FileInterface::Tell() {
    auto tell = FileSystemInterface::m_IOFunc.tell;
    if (!m_handle || !tell) return -1;
    return tell(m_handle);
}

int FileInterface::Write(const void* buffer, int size, int count) {
    auto write = FileSystemInterface::m_IOFunc.write;
    if (!buffer || !m_handle || !write) return 0;
    return write(buffer, size, count, m_handle);
}

}  // namespace zun
