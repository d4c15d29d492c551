/*
 * Builds a map from entry names to data positions in a zip archive and answers lookups from it.
 * The constructor first tries the cached table; if there is none but the serializer reports the
 * archive as writable, it walks the local headers and keeps the file open until destruction. Both
 * ways pass each entry through extractFilename, so the keys follow the same case and path flags,
 * which getFileInfo applies to the requested name as well. ExportHeader and ImportRecord must
 * agree on the order of fields, since the table has no tags.
 */
#include "zun/src/CZipReader.h"

#include <climits>
#include <cstring>

#include "zun/src/FileSystemInterface.h"
#include "zun/src/LittleEndian.h"
#include "zun/src/ZipTableSerializer.h"

namespace zun {

namespace {

constexpr int kLocalHeaderSize = 30;
constexpr uint16_t kDataDescriptorFlag = 0x0008;
// Name length, data offset, flags, method, both sizes and the extra length.
constexpr int kRecordFixedSize = 4 + 4 + 2 + 2 + 4 + 4 + 2;

// Only A to Z change, so the result does not depend on the locale and the bytes of non-ASCII names
// stay as they are.
void LowerCase(char* text) {
    for (; *text; ++text) {
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
    }
}

void LowerCase(ZunString& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

}  // namespace

CZipReader::CZipReader(FileSystemInterface& fileSystem, const char* path, bool lowerCase, bool stripPaths)
    : m_fileSystem(fileSystem), m_lowerCase(lowerCase), m_stripPaths(stripPaths) {
    ZipTableSerializer table(m_fileSystem, path, ZUN_ZIP_READ);
    if (table.GetStatus() == ZipTableSerializer::STATUS_TABLE) {
        m_fromTable = true;
        if (ImportHeader(table)) {
            m_archivePath = table.GetFilePath();
            m_valid = true;
        }
        // m_file stays null on this path, so the destructor has nothing to close.
        return;
    }
    if (table.GetStatus() != ZipTableSerializer::STATUS_WRITABLE) return;
    table.Close();
    m_file = m_fileSystem._OpenFile(path, ZUN_FILE_RB);
    if (!m_file) return;
    // Set before the walk, so an archive that opens but yields no entries is valid with an empty
    // index.
    m_valid = true;
    m_archivePath = m_file->GetFilePath();
    while (scanLocalHeader()) {
    }
}

CZipReader::~CZipReader() {
    if (m_file) m_fileSystem._CloseFile(m_file);
}

// Decoding from raw bytes keeps the result independent of struct padding and host byte order; the
// CRC, for one, sits at offset 14, which is not a multiple of four.
bool CZipReader::ReadLocalHeader(SZipLocalHeader& header) {
    unsigned char bytes[kLocalHeaderSize];
    if (m_file->Read(bytes, 1, kLocalHeaderSize) != kLocalHeaderSize) return false;
    header.m_signature = LittleEndianU32(bytes);
    header.m_versionNeeded = LittleEndianU16(bytes + 4);
    header.m_generalFlags = LittleEndianU16(bytes + 6);
    header.m_compressionMethod = LittleEndianU16(bytes + 8);
    header.m_modificationTime = LittleEndianU16(bytes + 10);
    header.m_modificationDate = LittleEndianU16(bytes + 12);
    header.m_crc32 = LittleEndianU32(bytes + 14);
    header.m_compressedSize = LittleEndianU32(bytes + 18);
    header.m_uncompressedSize = LittleEndianU32(bytes + 22);
    header.m_nameLength = LittleEndianU16(bytes + 26);
    header.m_extraLength = LittleEndianU16(bytes + 28);
    return true;
}

bool CZipReader::scanLocalHeader() {
    SZipFileEntry entry;
    SZipLocalHeader& header = entry.m_header;
    if (!ReadLocalHeader(header)) return false;
    // This is also the normal end of the walk: the central directory follows the last entry, and
    // its signature is neither of these.
    if (header.m_signature != kLocalHeaderSignature && header.m_signature != kAlternativeSignature) return false;
    // Sizes kept in a data descriptor behind the data: the next header cannot be found.
    if (header.m_generalFlags & kDataDescriptorFlag) return false;
    // Seek takes an int, so a larger size would turn negative and move backwards.
    if (header.m_compressedSize > static_cast<uint32_t>(INT_MAX)) return false;

    bool nameFits = header.m_nameLength <= kMaxNameLength;
    if (nameFits) {
        char name[kMaxNameLength + 1];
        if (m_file->Read(name, 1, header.m_nameLength) != header.m_nameLength) return false;
        entry.m_storedName.assign(name, header.m_nameLength);
    } else if (m_file->Seek(header.m_nameLength, ZUN_SEEK_CURRENT) != 0) {
        return false;
    }
    if (m_file->Seek(header.m_extraLength, ZUN_SEEK_CURRENT) != 0) return false;
    // The data starts behind the 30 fixed bytes, the name and the extra field: for a header at 0
    // with an 8-byte name and no extra field, at 38.
    entry.m_dataOffset = m_file->Tell();
    if (entry.m_dataOffset < 0) return false;
    if (m_file->Seek(static_cast<int>(header.m_compressedSize), ZUN_SEEK_CURRENT) != 0) return false;
    // An entry whose name does not fit the index is left out; the walk goes on.
    if (!nameFits) return true;
    extractFilename(entry);
    // A repeated key replaces the earlier entry, so the last one in the archive wins. With paths
    // stripped, "a/x.wav" and "b/x.wav" share the key "x.wav".
    m_entries[entry.m_simpleName] = entry;
    return true;
}

void CZipReader::extractFilename(SZipFileEntry& entry) {
    entry.m_simpleName.clear();
    entry.m_directory.clear();
    if (entry.m_storedName.empty()) return;
    if (m_lowerCase) LowerCase(entry.m_storedName);
    size_t slash = entry.m_storedName.rfind('/');
    // "sfx/x.wav" splits into "sfx/" and "x.wav"; a name whose only slash is the first character
    // stays whole.
    if (slash != ZunString::npos && slash > 0) {
        entry.m_simpleName = entry.m_storedName.substr(slash + 1);
        entry.m_directory = entry.m_storedName.substr(0, slash + 1);
    } else {
        entry.m_simpleName = entry.m_storedName;
    }
    // Without stripping, the key is the full stored name, while the directory stays filled in.
    if (!m_stripPaths) entry.m_simpleName = entry.m_storedName;
}

// On false, offset and size are left untouched.
bool CZipReader::getFileInfo(const char* name, int& offset, int& size) {
    if (!name) return false;
    size_t length = std::strlen(name);
    if (length > static_cast<size_t>(kMaxNameLength)) return false;
    char buffer[kMaxNameLength + 1];
    std::memcpy(buffer, name, length + 1);
    const char* key = buffer;
    if (m_stripPaths) {
        size_t separator = length;
        for (size_t i = length; i > 0; --i) {
            // A request may use either separator, so with paths stripped both "sfx/x.wav" and
            // "sfx\x.wav" look up "x.wav".
            if (buffer[i - 1] == '/' || buffer[i - 1] == '\\') {
                separator = i - 1;
                break;
            }
        }
        // Follows the rule in extractFilename: a separator at position 0 does not split the name.
        if (separator != length && separator > 0) key = buffer + separator + 1;
    }
    // key points into buffer, so lowering the buffer lowers the key too.
    if (m_lowerCase) LowerCase(buffer);
    auto it = m_entries.find(ZunString(key));
    if (it == m_entries.end()) return false;
    const SZipFileEntry& entry = it->second;
    // Callers read the data straight from the archive at this offset, so a compressed entry counts
    // as not found.
    if (entry.m_header.m_compressionMethod != 0) return false;
    offset = entry.m_dataOffset;
    size = static_cast<int>(entry.m_header.m_uncompressedSize);
    return true;
}

bool CZipReader::ExportHeader(ZipTableSerializer& serializer) {
    if (m_entries.empty()) return false;
    serializer.WriteInt(static_cast<int>(m_entries.size()));
    for (const auto& item : m_entries) {
        const SZipFileEntry& entry = item.second;
        const SZipLocalHeader& header = entry.m_header;
        // The length goes first because the name is written without a terminator. Any change to
        // the fields or their order must be matched in ImportRecord and kRecordFixedSize; the
        // fixed part is 22 bytes, so a 5-byte name makes a record of 27.
        serializer.WriteInt(static_cast<int>(entry.m_storedName.size()));
        serializer.Write(entry.m_storedName.data(), static_cast<unsigned>(entry.m_storedName.size()));
        serializer.WriteInt(entry.m_dataOffset);
        serializer.WriteShort(static_cast<short>(header.m_generalFlags));
        serializer.WriteShort(static_cast<short>(header.m_compressionMethod));
        serializer.WriteInt(static_cast<int>(header.m_compressedSize));
        serializer.WriteInt(static_cast<int>(header.m_uncompressedSize));
        serializer.WriteShort(static_cast<short>(header.m_extraLength));
    }
    return true;
}

bool CZipReader::ImportRecord(ZipTableSerializer& serializer, char* nameBuffer) {
    // Never read past the table, whatever its records claim.
    int remaining = serializer.GetTableSize() - serializer.GetByteCount();
    if (remaining < kRecordFixedSize) return false;
    int nameLength = 0;
    if (!serializer.ReadInt(nameLength)) return false;
    if (nameLength < 0 || nameLength > kMaxNameLength) return false;
    // With 30 bytes left, the name may take at most 30 - 22 = 8, which leaves room for the fields
    // behind it.
    if (nameLength > remaining - kRecordFixedSize) return false;
    if (nameLength > 0 && serializer.Read(nameBuffer, static_cast<unsigned>(nameLength)) == 0) return false;

    SZipFileEntry entry;
    SZipLocalHeader& header = entry.m_header;
    int dataOffset = 0;
    short flags = 0;
    short method = 0;
    int compressedSize = 0;
    int uncompressedSize = 0;
    short extraLength = 0;
    if (!serializer.ReadInt(dataOffset) || !serializer.ReadShort(flags) || !serializer.ReadShort(method) ||
        !serializer.ReadInt(compressedSize) || !serializer.ReadInt(uncompressedSize) ||
        !serializer.ReadShort(extraLength)) {
        return false;
    }
    entry.m_storedName.assign(nameBuffer, static_cast<size_t>(nameLength));
    entry.m_dataOffset = dataOffset;
    // The table does not hold the signature, version, time, date or CRC, so they get fixed
    // fillers. The signature of an imported entry therefore does not tell which one the archive
    // carries.
    header.m_signature = kAlternativeSignature;
    header.m_versionNeeded = 0xFFFF;
    // The detour through a signed short loses nothing: 0xFFFF is read as -1 and becomes 0xFFFF
    // again.
    header.m_generalFlags = static_cast<uint16_t>(flags);
    header.m_compressionMethod = static_cast<uint16_t>(method);
    header.m_modificationTime = 0xFFFF;
    header.m_modificationDate = 0xFFFF;
    header.m_crc32 = 0xFFFFFFFFu;
    header.m_compressedSize = static_cast<uint32_t>(compressedSize);
    header.m_uncompressedSize = static_cast<uint32_t>(uncompressedSize);
    header.m_nameLength = static_cast<uint16_t>(nameLength);
    header.m_extraLength = static_cast<uint16_t>(extraLength);
    extractFilename(entry);
    m_entries[entry.m_simpleName] = entry;
    return true;
}

// Once a table was found the result is true, even if the count cannot be read or a record is bad:
// entries read up to that point stay in the index.
bool CZipReader::ImportHeader(ZipTableSerializer& serializer) {
    if (serializer.GetStatus() != ZipTableSerializer::STATUS_TABLE) return false;
    int count = 0;
    if (!serializer.ReadInt(count)) return true;
    char name[kMaxNameLength + 1];
    for (int i = 0; i < count; ++i) {
        // Stopping at the first bad record also bounds the loop when the count is larger than the
        // table can hold; a negative count reads nothing.
        if (!ImportRecord(serializer, name)) break;
    }
    return true;
}

}  // namespace zun
