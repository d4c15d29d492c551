#pragma once
// Reader or writer of the cached index table appended to a zip archive: the records,
// then the tag "ZET_" and the table length + 8 (all integers little-endian). Opens and
// closes its file through the file system's unlocked entries, since it runs under the
// file system mutex when an archive is added.

#include <cstdint>

#include "zun/src/FileInterface.h"

namespace zun {

class FileSystemInterface;

enum ZunZipStreamMode : int {
    ZUN_ZIP_READ = 0,
    ZUN_ZIP_APPEND = 1,
    ZUN_ZIP_CREATE = 2,
};

class ZipTableSerializer {
public:
    enum Status { STATUS_CLOSED = -1, STATUS_TABLE = 0, STATUS_WRITABLE = 1 };

    static constexpr char kTag[4] = {'Z', 'E', 'T', '_'};

    ZipTableSerializer(FileSystemInterface& fileSystem, const char* path, ZunZipStreamMode mode);
    // A writer appends the trailer, then the file is closed.
    ~ZipTableSerializer();
    ZipTableSerializer(const ZipTableSerializer&) = delete;
    ZipTableSerializer& operator=(const ZipTableSerializer&) = delete;

    // Reads exactly length bytes: length, or 0 on a short read or in the wrong mode.
    unsigned Read(void* buffer, unsigned length);
    // Typed reads: 1, or 0 on a short read or in the wrong mode.
    int ReadByte(unsigned char& value);
    int ReadShort(short& value);
    int ReadInt(int& value);

    unsigned Write(const void* buffer, unsigned length);
    int WriteByte(unsigned char value);
    int WriteShort(short value);
    int WriteInt(int value);

    int GetStatus() const { return m_status; }
    // The path of the open file, or null.
    const char* GetFilePath() const;
    // Size of the table found by a reader (without the trailer).
    int GetTableSize() const { return m_tableSize; }
    // Bytes read or written since opening.
    int GetByteCount() const { return m_byteCount; }
    void Close();

private:
    bool CanRead() const { return m_status == STATUS_TABLE && m_mode == ZUN_ZIP_READ; }
    bool CanWrite() const { return m_status == STATUS_WRITABLE && m_mode != ZUN_ZIP_READ; }
    // Looks for the trailer; true when a table is present (status 0).
    bool ParseExtensionHeader();
    unsigned RawRead(void* buffer, unsigned length);

    FileSystemInterface& m_fileSystem;
    FileInterface* m_file = nullptr;
    ZunZipStreamMode m_mode;
    int m_tableSize = 0;
    int m_byteCount = 0;
    int m_status = STATUS_CLOSED;
};

}  // namespace zun
