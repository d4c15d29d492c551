/*
 * Opens an archive to read its appended index table or to write one, and moves records as
 * little-endian integers. The constructor settles the mode and m_status, which CanRead and
 * CanWrite then check on each transfer. ParseExtensionHeader finds the table backwards from the
 * trailer at the end of the file. Transfers add to m_byteCount, from which a writer's destructor
 * computes the trailer, so the trailer reaches the file only when the object is destroyed.
 */
#include "zun/src/ZipTableSerializer.h"

#include <cstring>

#include "zun/src/FileSystemInterface.h"
#include "zun/src/LittleEndian.h"

namespace zun {

// Before C++17 a static constexpr array needs this definition once its address is taken, as memcpy
// and memcmp do here.
constexpr char ZipTableSerializer::kTag[4];

namespace {
constexpr int kTrailerSize = 8;
}

ZipTableSerializer::ZipTableSerializer(FileSystemInterface& fileSystem, const char* path, ZunZipStreamMode mode)
    : m_fileSystem(fileSystem), m_mode(mode) {
    if (!path) return;
    switch (mode) {
        case ZUN_ZIP_READ:
            m_file = m_fileSystem._OpenFile(path, ZUN_FILE_RB);
            if (!m_file) return;
            // Lands on the first record: a trailer length of 108 means a table of 100 bytes that
            // starts 108 before the end.
            if (ParseExtensionHeader()) m_file->Seek(-(m_tableSize + kTrailerSize), ZUN_SEEK_END);
            return;
        case ZUN_ZIP_APPEND:
            m_file = m_fileSystem._OpenFile(path, ZUN_FILE_R_PLUS_B);
            if (!m_file) return;
            if (ParseExtensionHeader() || m_status == STATUS_CLOSED) {
                // A table is there already (or the trailer is bad): never append twice.
                Close();
                return;
            }
            m_file->Seek(0, ZUN_SEEK_END);
            m_status = STATUS_WRITABLE;
            return;
        case ZUN_ZIP_CREATE:
            m_file = m_fileSystem._OpenFile(path, ZUN_FILE_W_PLUS_B);
            if (m_file) m_status = STATUS_WRITABLE;
            return;
    }
}

ZipTableSerializer::~ZipTableSerializer() {
    // Close clears m_file, so a writer closed by hand beforehand gets no trailer here.
    if (m_file && m_status != STATUS_CLOSED && m_mode != ZUN_ZIP_READ) {
        // The stored length counts the trailer too: 100 bytes of records give 108.
        int length = m_byteCount + kTrailerSize;
        unsigned char trailer[kTrailerSize];
        std::memcpy(trailer, kTag, sizeof kTag);
        for (int i = 0; i < 4; ++i) trailer[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(length) >> (8 * i));
        m_file->Write(trailer, 1, kTrailerSize);
    }
    Close();
}

bool ZipTableSerializer::ParseExtensionHeader() {
    // Until the tag matches, this status stands for no trailer found. Append mode goes on from it,
    // while a reader gets nothing, since CanRead wants STATUS_TABLE.
    m_status = STATUS_WRITABLE;
    if (m_file->Seek(0, ZUN_SEEK_END) != 0) return false;
    int fileSize = m_file->Tell();
    if (fileSize < kTrailerSize || m_file->Seek(-kTrailerSize, ZUN_SEEK_END) != 0) return false;
    char tag[4];
    if (m_file->Read(tag, 1, 4) != 4 || std::memcmp(tag, kTag, 4) != 0) return false;
    unsigned char bytes[4];
    if (m_file->Read(bytes, 1, 4) != 4) return false;
    uint32_t length = LittleEndianU32(bytes);
    // The tag is there: a table of no records, or one that would start before the
    // beginning of the file, makes the file unusable.
    m_status = STATUS_CLOSED;
    // Accepts 9 up to the file size, which keeps the cast to int and the constructor's backward
    // seek in range.
    if (length < kTrailerSize + 1 || length > static_cast<uint32_t>(fileSize)) return false;
    m_tableSize = static_cast<int>(length) - kTrailerSize;
    m_status = STATUS_TABLE;
    return true;
}

const char* ZipTableSerializer::GetFilePath() const { return m_file ? m_file->GetFilePath() : nullptr; }

void ZipTableSerializer::Close() {
    if (m_file) m_fileSystem._CloseFile(m_file);
    m_file = nullptr;
    m_status = STATUS_CLOSED;
}

unsigned ZipTableSerializer::RawRead(void* buffer, unsigned length) {
    if (!CanRead() || length == 0) return 0;
    int got = m_file->Read(buffer, 1, static_cast<int>(length));
    // A partial read counts as a failure and leaves m_byteCount alone, though the file position
    // may have moved.
    if (got != static_cast<int>(length)) return 0;
    m_byteCount += got;
    return length;
}

unsigned ZipTableSerializer::Read(void* buffer, unsigned length) { return RawRead(buffer, length); }

int ZipTableSerializer::ReadByte(unsigned char& value) { return RawRead(&value, 1) == 1 ? 1 : 0; }

int ZipTableSerializer::ReadShort(short& value) {
    unsigned char bytes[2];
    if (RawRead(bytes, 2) != 2) return 0;
    value = LittleEndianS16(bytes);
    return 1;
}

int ZipTableSerializer::ReadInt(int& value) {
    unsigned char bytes[4];
    if (RawRead(bytes, 4) != 4) return 0;
    value = static_cast<int>(LittleEndianU32(bytes));
    return 1;
}

unsigned ZipTableSerializer::Write(const void* buffer, unsigned length) {
    if (!CanWrite() || length == 0) return 0;
    int put = m_file->Write(buffer, 1, static_cast<int>(length));
    if (put != static_cast<int>(length)) return 0;
    m_byteCount += put;
    return length;
}

int ZipTableSerializer::WriteByte(unsigned char value) { return Write(&value, 1) == 1 ? 1 : 0; }

int ZipTableSerializer::WriteShort(short value) {
    uint16_t bits = static_cast<uint16_t>(value);
    unsigned char bytes[2] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8)};
    return Write(bytes, 2) == 2 ? 1 : 0;
}

int ZipTableSerializer::WriteInt(int value) {
    uint32_t bits = static_cast<uint32_t>(value);
    unsigned char bytes[4];
    // Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    return Write(bytes, 4) == 4 ? 1 : 0;
}

}  // namespace zun
