#pragma once
// One entry of a zip index: its names, where its data starts, and the fields of its local
// header in header order.

#include <cstdint>

#include "zun/src/SAllocator.h"

namespace zun {

struct SZipLocalHeader {
    uint32_t m_signature = 0;
    uint16_t m_versionNeeded = 0;
    uint16_t m_generalFlags = 0;
    uint16_t m_compressionMethod = 0;
    uint16_t m_modificationTime = 0;
    uint16_t m_modificationDate = 0;
    uint32_t m_crc32 = 0;
    uint32_t m_compressedSize = 0;
    uint32_t m_uncompressedSize = 0;
    uint16_t m_nameLength = 0;
    uint16_t m_extraLength = 0;
};

struct SZipFileEntry {
    // The name as stored (lower-cased when the reader lower-cases).
    ZunString m_storedName;
    // The lookup key.
    ZunString m_simpleName;
    // The stored name up to and including its last '/', or empty.
    ZunString m_directory;
    // Absolute offset of the entry's data in the archive file.
    int m_dataOffset = 0;
    SZipLocalHeader m_header;
};

}  // namespace zun
