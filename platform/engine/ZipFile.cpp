/*
 * Indexes a zip archive once and later reads entries by jumping to their saved directory
 * positions. setFilter rebuilds the index, and getFileData looks a name up in it, checks the
 * declared size, then unpacks. The unzip handle has a single current entry, so the mutex is held
 * for a whole index pass or read, not just for the map lookup.
 */
#include "platform/engine/ZipFile.h"

#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <vector>

#include "platform/engine/Log.h"

namespace engine {

namespace {

// Deflate cannot expand one byte into more than about 1032.
constexpr unsigned long long kMaxDeflateRatio = 1032;

}  // namespace

ZipFile::ZipFile(const std::string& zipFile, const std::string& filter) {
    m_zip = unzOpen64(zipFile.c_str());
    struct stat info;
    // If stat fails the size stays 0, and plausible then refuses every entry that has compressed
    // bytes.
    if (stat(zipFile.c_str(), &info) == 0) m_archiveSize = static_cast<unsigned long long>(info.st_size);
    if (m_zip) setFilter(filter);
}

ZipFile::~ZipFile() {
    if (m_zip) unzClose(static_cast<unzFile>(m_zip));
}

bool ZipFile::setFilter(const std::string& filter) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
    if (!m_zip) return false;
    unzFile zip = static_cast<unzFile>(m_zip);
    char name[1024];
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
        if (info.size_filename >= sizeof name) continue;  // cut name: cannot be looked up
        std::string entry(name);
        if (entry.empty() || entry.back() == '/') continue;  // a folder, no file
        if (!filter.empty() && entry.compare(0, filter.size(), filter) != 0) continue;
        unz64_file_pos pos;
        if (unzGetFilePos64(zip, &pos) != UNZ_OK) continue;
        // When the archive holds a name twice, the later directory entry replaces the earlier one.
        m_entries[entry] = Entry{pos.pos_in_zip_directory, pos.num_of_file,
                                 static_cast<unsigned long>(info.uncompressed_size), info.compressed_size,
                                 info.compression_method};
    }
    return true;
}

bool ZipFile::fileExists(const std::string& fileName) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.count(fileName) != 0;
}

unsigned char* ZipFile::getFileData(const std::string& fileName, unsigned long* size) {
    if (size) *size = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(fileName);
    if (!m_zip || it == m_entries.end()) return nullptr;
    // Checked before the buffer is allocated, so a false size in the directory cannot demand a
    // huge allocation.
    if (!plausible(fileName, it->second)) return nullptr;
    unzFile zip = static_cast<unzFile>(m_zip);
    unz64_file_pos pos{it->second.posInCentralDir, it->second.numFile};
    if (unzGoToFilePos64(zip, &pos) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return nullptr;
    unsigned long length = it->second.uncompressedSize;
    // An empty entry still gets a buffer, so null means failure and a size of 0 does not. The
    // caller frees the buffer with delete[].
    auto* buffer = new unsigned char[length > 0 ? length : 1];
    unsigned long done = 0;
    while (done < length) {
        // One call may return fewer bytes than asked, hence the loop. The 1 GiB cap keeps the
        // request within unsigned and the returned count within int.
        int n = unzReadCurrentFile(zip, buffer + done, static_cast<unsigned>(std::min<unsigned long>(length - done, 1u << 30)));
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    int closeRc = unzCloseCurrentFile(zip);  // checks the CRC
    if (done != length || closeRc != UNZ_OK) {
        delete[] buffer;
        return nullptr;
    }
    if (size) *size = length;
    return buffer;
}

bool ZipFile::plausible(const std::string& fileName, const Entry& entry) const {
    unsigned long long declared = entry.uncompressedSize;
    bool fits = entry.compressedSize <= m_archiveSize;
    if (entry.method == 0) fits = fits && declared == entry.compressedSize;  // stored
    else fits = fits && declared / kMaxDeflateRatio <= entry.compressedSize;
    if (!fits)
        printLog("zip entry %s declares %llu bytes from %llu compressed: more than the archive holds",
                 fileName.c_str(), declared, entry.compressedSize);
    return fits;
}

}  // namespace engine
