#pragma once
// Reads entries of a zip file (the APK). Entry names starting with the filter (for the APK
// "assets/") are indexed when the file is opened; lookups use the full entry name. Folder
// entries (names ending in "/") are no files and are not indexed.
// Safe to use from several threads.

#include <map>
#include <mutex>
#include <string>

namespace engine {

class ZipFile {
public:
    ZipFile(const std::string& zipFile, const std::string& filter = "");
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Re-reads the index with another filter.
    bool setFilter(const std::string& filter);
    bool fileExists(const std::string& fileName) const;
    // The entry's bytes in a new[] buffer; null when missing or unreadable, or when its
    // declared size is more than its compressed bytes in the archive can hold (logged).
    unsigned char* getFileData(const std::string& fileName, unsigned long* size);
    size_t entryCount() const { return m_entries.size(); }

private:
    struct Entry {
        unsigned long long posInCentralDir;
        unsigned long long numFile;
        unsigned long uncompressedSize;
        unsigned long long compressedSize;
        unsigned long method;
    };
    // Whether the archive can back the entry's declared size.
    bool plausible(const std::string& fileName, const Entry& entry) const;

    void* m_zip = nullptr;  // unzFile
    unsigned long long m_archiveSize = 0;
    std::map<std::string, Entry> m_entries;
    mutable std::mutex m_mutex;
};

}  // namespace engine
