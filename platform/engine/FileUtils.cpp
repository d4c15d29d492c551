/*
 * Finds files by name and reads them from disk or from the APK. A relative name is mapped through
 * the lookup dictionary and tried in the search paths until a candidate exists, and the hit is
 * cached under the name asked for. The resulting path decides the source: one that begins with "/"
 * is read from disk, any other is an entry under "assets/" in the APK. The shared instance is made
 * on demand, so it comes back with default settings after a purge.
 */
#include "platform/engine/FileUtils.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/ZipFile.h"

namespace engine {

namespace {
FileUtils* s_shared = nullptr;
const char* kApkPrefix = "assets/";

// A directory gives EISDIR; other kinds, such as a FIFO or a device, give EINVAL.
int notFileError(mode_t type) { return S_ISDIR(type) ? EISDIR : EINVAL; }
}  // namespace

// Opens regular files only and returns null with errno set otherwise. A failing stat is left to
// fopen, which sets its own error or, in a writing mode, may create the file.
FILE* openRegularFile(const std::string& path, const char* mode) {
    struct stat st;
    // Looked at before opening as well: opening a FIFO for reading waits for a writer.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = notFileError(st.st_mode);
        return nullptr;
    }
    FILE* f = std::fopen(path.c_str(), mode ? mode : "rb");
    if (!f) return nullptr;
    // And what was opened, which may have been replaced in between.
    int error = 0;
    if (::fstat(fileno(f), &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = notFileError(st.st_mode);
    if (error == 0) return f;
    std::fclose(f);
    // Set after fclose, which may itself change errno.
    errno = error;
    return nullptr;
}

// The caller frees the result with delete[]. On failure size is left untouched, so callers that
// need 0 must set it beforehand, as getFileData does.
unsigned char* readWholeFile(const std::string& path, const char* mode, unsigned long* size) {
    FILE* f = openRegularFile(path, mode);
    if (!f) return nullptr;
    unsigned char* buffer = nullptr;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long length = std::ftell(f);
        if (length >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            // At least one byte is allocated, so an empty file gives a buffer with size 0 and
            // stays distinct from the null of a failure.
            buffer = new unsigned char[length > 0 ? length : 1];
            size_t n = std::fread(buffer, 1, static_cast<size_t>(length), f);
            // The count actually read, which can be less than the length measured.
            if (size) *size = n;
        }
    }
    std::fclose(f);
    return buffer;
}

FileUtils* FileUtils::getInstance() {
    if (!s_shared) {
        s_shared = new FileUtils;
        s_shared->init();
    }
    return s_shared;
}

// Takes ownership of utils and deletes the instance it replaces. The pointer is switched first, so
// getInstance never returns the one being destroyed.
void FileUtils::setInstance(FileUtils* utils) {
    if (s_shared == utils) return;
    FileUtils* old = s_shared;
    s_shared = utils;
    delete old;
}

void FileUtils::purgeFileUtils() {
    FileUtils* old = s_shared;
    s_shared = nullptr;
    delete old;
}

FileUtils::FileUtils() = default;

FileUtils::~FileUtils() {
    delete m_apk;
    // Covers an instance that is deleted directly, which would otherwise leave the shared pointer
    // dangling.
    if (s_shared == this) s_shared = nullptr;
}

bool FileUtils::init() {
    m_searchPaths.assign(1, kApkPrefix);
    m_searchResolutionsOrder.assign(1, "");
    return true;
}

// With no search paths left, fullPathForFilename returns each name as it came until paths are set
// again.
void FileUtils::removeAll() {
    m_searchPaths.clear();
    m_searchResolutionsOrder.clear();
    m_lookupDictionary.clear();
    m_fullPathCache.clear();
}

void FileUtils::purgeCachedEntries() { m_fullPathCache.clear(); }

ZipFile* FileUtils::apk() {
    std::string path = Platform::apkPath();
    if (path.empty()) return nullptr;
    // The archive stays open between calls and is replaced when the platform reports another path.
    // That deletes the old ZipFile, so the pointer must not be kept across calls.
    if (!m_apk || m_apkPathOpened != path) {
        delete m_apk;
        m_apk = new ZipFile(path, kApkPrefix);
        m_apkPathOpened = path;
    }
    return m_apk;
}

bool FileUtils::readableOnDisk(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::lookupName(const std::string& fileName) const {
    auto it = m_lookupDictionary.find(fileName);
    return it == m_lookupDictionary.end() ? fileName : it->second;
}

std::string FileUtils::fullPathForFilename(const char* fileName) {
    if (!fileName) return "";
    std::string name(fileName);
    if (isAbsolutePath(name)) return name;
    auto cached = m_fullPathCache.find(name);
    if (cached != m_fullPathCache.end()) return cached->second;
    std::string looked = lookupName(name);
    // Paths come before resolutions. With paths "/data/x/" and "assets/" and resolutions "hd/" and
    // "sd/", "a.png" is tried in /data/x/hd/, /data/x/sd/, assets/hd/ and assets/sd/, in that
    // order.
    for (const std::string& searchPath : m_searchPaths) {
        for (const std::string& resolution : m_searchResolutionsOrder) {
            std::string candidate = getFullPathForDirectoryAndFilename(searchPath + resolution, looked);
            if (isFileExist(candidate)) {
                m_fullPathCache[name] = candidate;
                return candidate;
            }
        }
    }
    // A miss returns the name without the dictionary's mapping and is not cached, so a file that
    // appears later can still be found.
    return name;
}

void FileUtils::loadFilenameLookupDictionaryFromFile(const char*) {}

void FileUtils::setFilenameLookupDictionary(const std::map<std::string, std::string>& dictionary) {
    // Cached paths were found through the old dictionary and could hide the new mapping.
    m_fullPathCache.clear();
    m_lookupDictionary = dictionary;
}

const char* FileUtils::fullPathFromRelativeFile(const char* fileName, const char* relativeFile) {
    std::string relative(relativeFile ? relativeFile : "");
    size_t slash = relative.rfind('/');
    // Puts fileName into the folder of relativeFile: "a.png" with "ui/menu.txt" gives "ui/a.png".
    // The returned pointer belongs to m_relativePath and holds only until the next call.
    m_relativePath = (slash == std::string::npos ? std::string() : relative.substr(0, slash + 1)) +
                     (fileName ? fileName : "");
    return m_relativePath.c_str();
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    m_fullPathCache.clear();
    m_searchResolutionsOrder.clear();
    for (std::string o : order) {
        // Candidates are built by plain joining, so a folder needs its slash: "hd" becomes "hd/".
        if (!o.empty() && o.back() != '/') o += "/";
        m_searchResolutionsOrder.push_back(o);
    }
    if (m_searchResolutionsOrder.empty() || m_searchResolutionsOrder.back() != "") m_searchResolutionsOrder.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const char* order) {
    std::string o(order ? order : "");
    if (!o.empty() && o.back() != '/') o += "/";
    m_searchResolutionsOrder.insert(m_searchResolutionsOrder.begin(), o);
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() { return m_searchResolutionsOrder; }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    m_fullPathCache.clear();
    m_searchPaths.clear();
    for (std::string p : paths) {
        if (!p.empty() && p.back() != '/') p += "/";
        m_searchPaths.push_back(p);
    }
    // The package comes last, so files in the given paths take precedence over those shipped in
    // the APK.
    m_searchPaths.push_back(kApkPrefix);
}

void FileUtils::addSearchPath(const char* path) {
    std::string p(path ? path : "");
    if (!p.empty() && p.back() != '/') p += "/";
    // A name already cached may now exist in the new path, which goes first and must win.
    m_fullPathCache.clear();
    m_searchPaths.insert(m_searchPaths.begin(), p);
}

const std::vector<std::string>& FileUtils::getSearchPaths() { return m_searchPaths; }

std::string FileUtils::getWritablePath() {
    std::string dir = Platform::filesDir();
    // Ends in a slash so a file name can be appended directly; it is empty when the platform gives
    // no directory.
    return dir.empty() ? "" : dir + "/";
}

bool FileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool FileUtils::isFileExist(const std::string& filePath) {
    if (filePath.empty()) return false;
    if (isAbsolutePath(filePath)) return readableOnDisk(filePath);
    ZipFile* zip = apk();
    if (!zip) return false;
    // 7 is the length of "assets/", so "a.png" and "assets/a.png" name the same entry.
    std::string entry = filePath.compare(0, 7, kApkPrefix) == 0 ? filePath : kApkPrefix + filePath;
    return zip->fileExists(entry);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName) {
    return directory + fileName;
}

unsigned char* FileUtils::getFileData(const char* fileName, const char* mode, unsigned long* size) {
    // Set first, so every failure below reports a size of 0.
    if (size) *size = 0;
    if (!fileName) return nullptr;
    std::string full = fullPathForFilename(fileName);
    unsigned char* data = nullptr;
    if (isAbsolutePath(full)) {
        data = readWholeFile(full, mode, size);
    } else if (ZipFile* zip = apk()) {
        std::string entry = full.compare(0, 7, kApkPrefix) == 0 ? full : kApkPrefix + full;
        data = zip->getFileData(entry, size);
    }
    if (!data && m_popupNotify) printLog("Get data from file(%s) failed!", fileName);
    return data;
}

// Opens the archive for this one call. Both names are used as given, without the search paths or
// the dictionary.
unsigned char* FileUtils::getFileDataFromZip(const char* zipFilePath, const char* fileName, unsigned long* size) {
    if (size) *size = 0;
    if (!zipFilePath || !fileName) return nullptr;
    ZipFile zip(zipFilePath, "");
    return zip.getFileData(fileName, size);
}

// The caller must close the handle with fclose, as FileDataCache::dataFromHandle does.
FILE* FileUtils::getFileHandle(const char* fileName, const char* mode) {
    if (!fileName) return nullptr;
    std::string full = fullPathForFilename(fileName);
    if (!isAbsolutePath(full)) return nullptr;  // APK entries have no file handle of their own
    return openRegularFile(full, mode);
}

}  // namespace engine
