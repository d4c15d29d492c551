#pragma once
// The packed resource store. It replaces the engine's file utility for the whole process:
// the manifest "preload.xml" maps bare file names to storage files named by their MD5,
// which lie in the writable directory (files updated after installation) or among the
// APK's assets (files shipped with the app). Whole-file reads descramble the content;
// file-handle reads (movies, sounds, fonts) do not.
//
// Lookups use the bare name (the text after the last "/"), exactly and case-sensitively;
// a path beginning with "/" bypasses the manifest.

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "Classes/Singleton.h"
#include "platform/engine/FileUtils.h"

namespace engine {
class ZipFile;
}

struct FileInfo {
    bool isRom = false;
    std::string name;
    std::string origin;
    std::string md5;
    unsigned size = 0;
};

class FileUtilsPackage : public engine::FileUtils, public Singleton<FileUtilsPackage> {
public:
    typedef std::function<unsigned char*(unsigned long size)> Allocator;

    FileUtilsPackage();
    ~FileUtilsPackage() override;

    // Empties the engine caches and the manifest.
    void removeAll() override;
    unsigned char* getFileData(const char* path, const char* mode, unsigned long* size) override;
    std::string fullPathForFilename(const char* name) override;
    void loadFilenameLookupDictionaryFromFile(const char* fileName) override;
    void setFilenameLookupDictionary(const std::map<std::string, std::string>& dictionary) override;
    const char* fullPathFromRelativeFile(const char* name, const char* relativeFile) override;
    void setSearchPaths(const std::vector<std::string>& paths) override;
    void addSearchPath(const char* path) override;
    std::string getWritablePath() override;
    bool isFileExist(const std::string& path) override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& name) override;
    // Opens the APK reader, installs this store as the shared file utility and reads the
    // manifest: the writable copy wins, unless it does not parse, in which case it is
    // renamed "preload.xml.bad" and the APK's is read. Returns true.
    bool init() override;
    FILE* getFileHandle(const char* path, const char* mode) override;

    virtual bool isRomFileExist(const std::string& name);
    virtual unsigned char* getRomFileDataImpl(const std::string& name, const Allocator& allocator, unsigned long* size);
    virtual bool isWritableFileExist(const std::string& name);
    virtual unsigned char* getWritableFileDataImpl(const std::string& name, const Allocator& allocator,
                                                   unsigned long* size);

    // Sets the manifest entry of name (replacing one). An md5 that is not a plain file
    // name is refused with a log line.
    void addFile(bool isRom, const std::string& origin, const std::string& name, const std::string& md5, unsigned size);
    // Raw reads descrambled in place; null when the raw read fails.
    unsigned char* getRomFileData(const std::string& name, unsigned long* size);
    unsigned char* getWritableFileData(const std::string& name, unsigned long* size);
    // Parses manifest bytes and frees the buffer (delete[]). False when the bytes did not
    // parse completely (the entries read before the error are kept).
    bool parsePackage(unsigned char* buffer, unsigned long length);
    // For content read from the writable directory (downloaded after installation): true
    // only when the MD5 of the descrambled bytes equals the entry's md5 (hex, any case).
    // Content of APK entries, absolute paths and unknown names is not checked (true).
    bool matchesManifestMd5(const std::string& path, const unsigned char* data, unsigned long size) const;
    // The manifest entry for a path's bare name, or null.
    const FileInfo* findEntry(const std::string& path) const;
    const std::map<std::string, FileInfo>& manifest() const { return m_manifest; }

    static FileUtilsPackage* defaultFileUtilsPackage() { return getSingletonPtr(); }
    static void initXor();
    static void encryptXor(void* buffer, unsigned long length);
    static void decryptXor(void* buffer, unsigned long length);
    static unsigned char* DefaultCreateDataBuffer(unsigned long size);

private:
    std::map<std::string, FileInfo> m_manifest;
    std::string m_romPrefix;
    engine::ZipFile* m_zip = nullptr;
};

// True when text can name a storage file: not empty, not "." or "..", no "/" or "\".
bool isPlainFileName(const std::string& text);
