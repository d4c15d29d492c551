/*
 * Represents a file by its path and a size measured through a short-lived open. Cursors reopen the
 * same path through the same file system, so the measuring handle is never shared with them.
 */
#include "zun/src/StreamCFile.h"

#include "zun/src/FileSystemInterface.h"
#include "zun/src/StreamCFileCursor.h"

namespace zun {

StreamCFile::StreamCFile(const char* path) {
    if (!path) return;
    m_path = path;
    Init();
}

void StreamCFile::Init() {
    m_size = 0;
    m_fileSystem = FileSystemInterface::GetInstance();
    if (m_path.empty() || !m_fileSystem) return;
    FileInterface* file = m_fileSystem->OpenFile(m_path.c_str(), ZUN_FILE_RB);
    if (!file) return;
    // A failed seek leaves the size at 0, the same result as a file that does not open.
    if (file->Seek(0, ZUN_SEEK_END) == 0) {
        int size = file->Tell();
        m_size = size > 0 ? size : 0;
    }
    m_fileSystem->CloseFile(file);
}

StreamCursorInterface* StreamCFile::CreateNewCursor() {
    // An empty file gets no cursor either.
    if (m_size <= 0) return nullptr;
    StreamCFileCursor* cursor = new StreamCFileCursor(this);
    if (!cursor) return nullptr;
    cursor->Init();
    // The constructor does not open the file, Init does, so failure shows only here.
    if (!cursor->IsOpen()) {
        delete cursor;
        return nullptr;
    }
    return cursor;
}

void StreamCFile::DestroyCursor(StreamCursorInterface* cursor) { delete cursor; }

StreamInterface* StreamCFileFactory(void* params) { return new StreamCFile(static_cast<const char*>(params)); }

}  // namespace zun
