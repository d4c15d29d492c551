#pragma once
// In-memory index of a zip archive: file name -> position and size of the entry's data.
// Built by walking the archive's local headers from the start, or read from the cached
// table that a ZipTableSerializer appended to the archive. Only stored (uncompressed)
// entries can be opened. Runs under the file system mutex, so it opens and closes files
// through the file system's unlocked entries.

#include "zun/src/FileInterface.h"
#include "zun/src/SAllocator.h"
#include "zun/src/SZipFileEntry.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class FileSystemInterface;
class ZipTableSerializer;

class CZipReader : public ZunAllocated {
public:
    // Longest name the index keeps (it reads names through a buffer of one more byte).
    static constexpr int kMaxNameLength = 1023;
    static constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
    // The alternative signature some of our own archives carry: the bytes "RXTD".
    static constexpr uint32_t kAlternativeSignature = 0x44545852;

    using EntryMap = ZunMap<ZunString, SZipFileEntry>;

    CZipReader(FileSystemInterface& fileSystem, const char* path, bool lowerCase, bool stripPaths);
    virtual ~CZipReader();
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;

    // True only for a stored entry: then its data offset and uncompressed size.
    virtual bool getFileInfo(const char* name, int& offset, int& size);
    int getFileCount() const { return static_cast<int>(m_entries.size()); }
    const EntryMap& getEntries() const { return m_entries; }

    // Writes the index as a cached table; false (nothing written) without entries.
    bool ExportHeader(ZipTableSerializer& serializer);
    // Reads the index from a cached table; false unless the serializer found one.
    bool ImportHeader(ZipTableSerializer& serializer);

    bool IsValid() const { return m_valid; }
    bool IsFromTable() const { return m_fromTable; }
    const char* GetArchivePath() const { return m_archivePath.c_str(); }

private:
    // One step of the walk over the local headers; false ends it.
    bool scanLocalHeader();
    // Fills the entry's simple name and directory from its stored name.
    void extractFilename(SZipFileEntry& entry);
    bool ImportRecord(ZipTableSerializer& serializer, char* nameBuffer);
    bool ReadLocalHeader(SZipLocalHeader& header);

    FileSystemInterface& m_fileSystem;
    FileInterface* m_file = nullptr;
    ZunString m_archivePath;
    bool m_lowerCase;
    bool m_stripPaths;
    EntryMap m_entries;
    bool m_valid = false;
    bool m_fromTable = false;
};

}  // namespace zun
