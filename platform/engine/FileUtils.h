#pragma once
// The engine's file utility. Its virtual interface is the contract every reader uses; the
// program's packed resource store replaces the shared instance with its own subclass.
//
// This plain implementation resolves a relative name through the search paths: a search
// path that is absolute names a directory on disk, a relative one (the default "assets/")
// names a folder inside the APK. Absolute names are opened with stdio.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace engine {

class ZipFile;

class FileUtils {
public:
    // The shared instance; a plain one is made on first use.
    static FileUtils* getInstance();
    // Installs another shared instance (deleting a different previous one).
    static void setInstance(FileUtils* utils);
    // Deletes the shared instance (the director does this when it is purged).
    static void purgeFileUtils();

    virtual ~FileUtils();

    // Clears the caches, the search paths and the lookup dictionary.
    virtual void removeAll();
    virtual void purgeCachedEntries();

    // Whole file in a new[] buffer (released by the caller with delete[]); null on
    // failure. *size gets the length.
    virtual unsigned char* getFileData(const char* fileName, const char* mode, unsigned long* size);
    virtual unsigned char* getFileDataFromZip(const char* zipFilePath, const char* fileName, unsigned long* size);

    virtual std::string fullPathForFilename(const char* fileName);
    virtual void loadFilenameLookupDictionaryFromFile(const char* fileName);
    virtual void setFilenameLookupDictionary(const std::map<std::string, std::string>& dictionary);
    // The path of fileName next to relativeFile. The pointer stays valid until the next call.
    virtual const char* fullPathFromRelativeFile(const char* fileName, const char* relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& order);
    virtual void addSearchResolutionsOrder(const char* order);
    virtual const std::vector<std::string>& getSearchResolutionsOrder();
    virtual void setSearchPaths(const std::vector<std::string>& paths);
    virtual void addSearchPath(const char* path);
    virtual const std::vector<std::string>& getSearchPaths();

    // The app's files directory with a trailing "/".
    virtual std::string getWritablePath();
    virtual std::string getDocumentPath() { return ""; }
    virtual bool isFileExist(const std::string& filePath);
    virtual bool isAbsolutePath(const std::string& path);
    virtual void setPopupNotify(bool notify) { m_popupNotify = notify; }
    virtual bool isPopupNotify() { return m_popupNotify; }
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName);

    virtual bool init();
    // A stdio handle positioned at the start, closed by the caller with fclose; null on
    // failure.
    virtual FILE* getFileHandle(const char* fileName, const char* mode);

protected:
    FileUtils();
    // The APK reader over Platform::apkPath() with the prefix "assets/" (null without an APK).
    ZipFile* apk();
    std::string lookupName(const std::string& fileName) const;
    bool readableOnDisk(const std::string& path) const;

    std::vector<std::string> m_searchPaths;
    std::vector<std::string> m_searchResolutionsOrder;
    std::map<std::string, std::string> m_lookupDictionary;
    std::map<std::string, std::string> m_fullPathCache;
    std::string m_relativePath;  // result of fullPathFromRelativeFile
    bool m_popupNotify = true;
    ZipFile* m_apk = nullptr;
    std::string m_apkPathOpened;
};

// Opens a regular file (or a link to one) with fopen's mode. Anything else, a directory
// above all (whose length reads as about 2^63 bytes), is no file: null with errno EISDIR
// for a directory and EINVAL for the rest, as when fopen fails.
FILE* openRegularFile(const std::string& path, const char* mode);
// Reads a whole regular file from disk into a new[] buffer; null when it cannot be read.
unsigned char* readWholeFile(const std::string& path, const char* mode, unsigned long* size);

}  // namespace engine
