/*
 * Reads a file through a handle of its own and caches the position, so that Tell and EndOfStream
 * seldom have to ask the file. The stream must outlive the cursor, because both the size and the
 * file system used for closing come from it.
 */
#include "zun/src/StreamCFileCursor.h"

#include "zun/src/FileSystemInterface.h"
#include "zun/src/StreamCFile.h"

namespace zun {

StreamCFileCursor::StreamCFileCursor(StreamCFile* stream) : StreamCursorInterface(stream) {}

StreamCFileCursor::~StreamCFileCursor() { Shutdown(); }

void StreamCFileCursor::Init() {
    if (!m_stream || m_file) return;
    auto* stream = static_cast<StreamCFile*>(m_stream);
    FileSystemInterface* fileSystem = stream->GetFileSystem();
    if (!fileSystem) return;
    m_file = fileSystem->OpenFile(stream->GetPath(), ZUN_FILE_RB);
    m_position = -1;
}

void StreamCFileCursor::Shutdown() {
    if (!m_file) return;
    // The file goes back to the file system that opened it; the global instance is only a
    // fallback.
    FileSystemInterface* fileSystem = m_stream ? static_cast<StreamCFile*>(m_stream)->GetFileSystem() : nullptr;
    if (!fileSystem) fileSystem = FileSystemInterface::GetInstance();
    fileSystem->CloseFile(m_file);
    m_file = nullptr;
}

int StreamCFileCursor::KnownPosition() {
    if (m_position == -1) m_position = m_file->Tell();
    return m_position;
}

int StreamCFileCursor::Tell() {
    if (!m_file) return -1;
    return KnownPosition();
}

int StreamCFileCursor::Seek(int offset, int origin) {
    if (!m_file) return -1;
    long long target = SeekTarget(offset, origin, KnownPosition(), Size());
    // The end itself is allowed. For size 100, offset 10 from the end lands on 90, while offset
    // 101 gives -1 and is refused before the file moves.
    if (target < 0 || target > Size()) {
        m_position = -1;
        return -1;
    }
    m_position = static_cast<int>(target);
    return m_file->Seek(m_position, ZUN_SEEK_BEGIN);
}

int StreamCFileCursor::Read(unsigned char* buffer, int length) {
    if (length <= 0 || !m_file) return 0;
    // The position must be known before the bytes are added: from -1, a read of 10 bytes at the
    // start would leave 9.
    KnownPosition();
    int got = m_file->Read(buffer, 1, length);
    if (got <= 0) return 0;
    m_position += got;
    return got;
}

bool StreamCFileCursor::EndOfStream() {
    if (!m_file) return true;
    return KnownPosition() >= Size();
}

}  // namespace zun
