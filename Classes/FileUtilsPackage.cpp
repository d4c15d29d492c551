/*
 * Serves the engine's file requests through a manifest that maps a bare file name to its storage
 * name, the md5 text, and to its place, the APK's assets or the writable folder. init fills it,
 * trying the writable manifest before the APK's; parsePackage runs the parser, whose handler calls
 * addFile for files that exist. Later requests go through findEntry, and getFileData descrambles
 * what it reads that way. Paths that begin with '/' bypass the manifest in getFileData and
 * getFileHandle.
 */
#include "Classes/FileUtilsPackage.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "Classes/ExpatParser.h"
#include "Classes/MemoryFile.h"
#include "Classes/Scramble.h"
#include "Classes/StringSplit.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/ZipFile.h"

using engine::printLog;

namespace {

const char* kManifest = "preload.xml";

std::string bareName(const std::string& path) {
    std::string directory, name;
    splitFilename(path, directory, name);
    return name;
}

// Reads each "file" element of the manifest into an entry.
class FilePackageHandler : public XMLHandler {
public:
    // Borrows the store, which must outlive the handler; parsePackage uses both within one call.
    explicit FilePackageHandler(FileUtilsPackage* store) : m_store(store) {}

    void elementStart(const std::string& name, const XMLAttributes& attributes) override {
        if (name != "file") return;
        std::string md5 = attributes.getValueAsString("md5");
        std::string origin = attributes.getValueAsString("origin");
        std::string fileName = attributes.getValueAsString("name");
        unsigned size = static_cast<unsigned>(attributes.getValueAsInteger("size", 0));
        // Has to precede the existence tests, which append md5 to a directory.
        if (!isPlainFileName(md5)) {
            printLog("refused manifest entry %s: bad storage name", fileName.c_str());
            return;
        }
        // A copy in the writable folder wins over one in the APK. A file found in neither gets no
        // entry, so later requests for it report it as not found.
        if (m_store->isWritableFileExist(md5)) {
            m_store->addFile(false, origin, fileName, md5, size);
            printLog("preload file : %s%s", m_store->getWritablePath().c_str(), fileName.c_str());
        } else if (m_store->isRomFileExist(md5)) {
            m_store->addFile(true, origin, fileName, md5, size);
            printLog("preload file : %s", fileName.c_str());
        } else {
            printLog("file not exist in filesystem:%s", fileName.c_str());
        }
    }

private:
    FileUtilsPackage* m_store;
};

}  // namespace

// Accepts a single path component: "a1b2" passes, while "", "..", "x/y" and a name with a
// backslash do not.
bool isPlainFileName(const std::string& text) {
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
           text.find('\\') == std::string::npos;
}

FileUtilsPackage::FileUtilsPackage() { init(); }

FileUtilsPackage::~FileUtilsPackage() {
    delete m_zip;
    m_zip = nullptr;
}

void FileUtilsPackage::initXor() { scramble::table(); }

// Scrambling and descrambling are the same call, made in place on the buffer.
void FileUtilsPackage::encryptXor(void* buffer, unsigned long length) { scramble::apply(buffer, length); }

void FileUtilsPackage::decryptXor(void* buffer, unsigned long length) { scramble::apply(buffer, length); }

// A size of 0 still allocates one byte, so an empty file gives a non-null buffer and differs from
// a failed read. The buffer is to be released with delete[].
unsigned char* FileUtilsPackage::DefaultCreateDataBuffer(unsigned long size) {
    return new unsigned char[size > 0 ? size : 1];
}

bool FileUtilsPackage::init() {
    // Lets init run again on the same object without leaking the earlier archive.
    delete m_zip;
    m_zip = new engine::ZipFile(engine::Platform::apkPath(), "assets/");
    engine::FileUtils::setInstance(this);
    // Must be set, like m_zip, before a manifest is parsed: the handler's isRomFileExist puts this
    // prefix before the storage name.
    m_romPrefix = "assets/";

    unsigned long size = 0;
    unsigned char* data = getWritableFileData(kManifest, &size);
    if (data) {
        // parsePackage frees data on success and failure alike, so it must not be touched
        // afterwards.
        if (parsePackage(data, size)) return true;
        // A download cut short: the game starts as shipped, and the next start too.
        std::string path = getWritablePath() + kManifest;
        std::string aside = path + ".bad";
        // If the rename fails, this start still falls back to the APK's manifest; the log then
        // leaves out the words about setting it aside.
        bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
        printLog("the writable preload.xml does not parse%s; reading the APK's instead",
                 moved ? ", set aside as preload.xml.bad" : "");
        // Entries read before the error are already in the map; without this they would mix with
        // those of the APK's manifest.
        m_manifest.clear();
    }
    data = getRomFileData(kManifest, &size);
    if (data) {
        printLog("开始解析preload.xml");
    } else {
        printLog("找不到preload.xml文件，无法启动客户端更新");
        // A missing manifest does not count as a failure: the map stays empty, and relative paths
        // are then not found.
        return true;
    }
    // The result is not used: if this manifest breaks off, the entries before the error stay in
    // use.
    parsePackage(data, size);
    return true;
}

void FileUtilsPackage::removeAll() {
    engine::FileUtils::removeAll();
    m_manifest.clear();
}

// Takes ownership of buffer, which must come from new[].
bool FileUtilsPackage::parsePackage(unsigned char* buffer, unsigned long length) {
    FilePackageHandler handler(this);
    ExpatParser parser;
    // The log reports growth of the map, so a name listed twice counts once.
    size_t before = m_manifest.size();
    bool parsed = parser.parseXMLData(handler, reinterpret_cast<const char*>(buffer), length);
    if (!parsed)
        printLog("preload.xml did not parse completely; kept %zu entries read before the error",
                 m_manifest.size() - before);
    delete[] buffer;
    return parsed;
}

void FileUtilsPackage::addFile(bool isRom, const std::string& origin, const std::string& name, const std::string& md5,
                               unsigned size) {
    // The handler makes the same test, but addFile can also be called without it.
    if (!isPlainFileName(md5)) {
        printLog("refused manifest entry %s: bad storage name", name.c_str());
        return;
    }
    // Creates the entry or reuses the existing one, so the last element with a given name wins.
    FileInfo& info = m_manifest[name];
    info.isRom = isRom;
    info.name = name;
    info.origin = origin;
    info.md5 = md5;
    info.size = size;
}

// Directories are ignored in the lookup, so equal names in different folders share one entry. The
// pointer leads into the map and holds until the entry is removed, as by removeAll.
const FileInfo* FileUtilsPackage::findEntry(const std::string& path) const {
    auto it = m_manifest.find(bareName(path));
    return it == m_manifest.end() ? nullptr : &it->second;
}

bool FileUtilsPackage::matchesManifestMd5(const std::string& path, const unsigned char* data,
                                          unsigned long size) const {
    // True also means that there is nothing to compare: empty and absolute paths, unknown names
    // and APK entries pass without hashing.
    if (path.empty() || path[0] == '/') return true;
    const FileInfo* info = findEntry(path);
    if (!info || info->isRom) return true;
    Poco::MD5Engine md5;
    // Hashes the bytes exactly as handed in; no descrambling happens here.
    md5.update(data, static_cast<unsigned>(size));
    std::string actual = Poco::DigestEngine::digestToHex(md5.digest());
    std::string expected = info->md5;
    // digestToHex gives lower case, so a manifest value such as "AB12" is lowered before the
    // comparison.
    std::transform(expected.begin(), expected.end(), expected.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return actual == expected;
}

bool FileUtilsPackage::isRomFileExist(const std::string& name) { return m_zip && m_zip->fileExists(m_romPrefix + name); }

unsigned char* FileUtilsPackage::getRomFileDataImpl(const std::string& name, const Allocator& allocator,
                                                    unsigned long* size) {
    unsigned long length = 0;
    unsigned char* raw = m_zip ? m_zip->getFileData(m_romPrefix + name, &length) : nullptr;
    if (!raw) {
        printLog("android rom file not found:%s", name.c_str());
        return nullptr;
    }
    // The archive's buffer is copied into one from the caller's allocator and then freed here, so
    // the caller owns just the allocator's buffer.
    unsigned char* buffer = allocator(length);
    if (buffer && length) std::memcpy(buffer, raw, length);
    delete[] raw;
    // Written on success alone; after a failure the caller's variable keeps its old value.
    if (buffer && size) *size = length;
    return buffer;
}

bool FileUtilsPackage::isWritableFileExist(const std::string& name) {
    // Existence is tested by opening for reading, so a file that cannot be opened counts as
    // absent.
    FILE* f = engine::openRegularFile(getWritablePath() + name, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

unsigned char* FileUtilsPackage::getWritableFileDataImpl(const std::string& name, const Allocator& allocator,
                                                         unsigned long* size) {
    std::string dir = getWritablePath();
    FILE* f = engine::openRegularFile(dir + name, "rb");
    if (!f) {
        printLog("writable file open failed[%s]:%s%s", std::strerror(errno), dir.c_str(), name.c_str());
        return nullptr;
    }
    unsigned char* buffer = nullptr;
    // The length is found by seeking to the end, and the position must go back to the start before
    // reading. If a seek fails, the result is null and size is left alone.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long length = std::ftell(f);
        if (length >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            buffer = allocator(static_cast<unsigned long>(length));
            size_t n = buffer ? std::fread(buffer, 1, static_cast<size_t>(length), f) : 0;
            // Reports the bytes actually read, which after a short read is less than the measured
            // length.
            if (size) *size = n;
        }
    }
    std::fclose(f);
    return buffer;
}

namespace {
// Works in place and returns the same buffer, so ownership passes straight through. For null it
// leaves size unset.
unsigned char* descrambled(unsigned char* data, unsigned long length, unsigned long* size) {
    if (!data) return nullptr;
    FileUtilsPackage::decryptXor(data, length);
    if (size) *size = length;
    return data;
}
}  // namespace

unsigned char* FileUtilsPackage::getRomFileData(const std::string& name, unsigned long* size) {
    // A local length is needed because descrambling depends on it even when the caller passes no
    // size.
    unsigned long length = 0;
    unsigned char* data = getRomFileDataImpl(name, DefaultCreateDataBuffer, &length);
    return descrambled(data, length, size);
}

unsigned char* FileUtilsPackage::getWritableFileData(const std::string& name, unsigned long* size) {
    unsigned long length = 0;
    unsigned char* data = getWritableFileDataImpl(name, DefaultCreateDataBuffer, &length);
    return descrambled(data, length, size);
}

unsigned char* FileUtilsPackage::getFileData(const char* path, const char* mode, unsigned long* size) {
    if (!path) return nullptr;
    if (path[0] == '/') {
        unsigned char* data = engine::readWholeFile(path, mode, size);
        if (!data) printLog("normal file not found:%s", path);
        return data;
    }
    const FileInfo* info = findEntry(path);
    if (!info) {
        printLog("file not found:%s", path);
        return nullptr;
    }
    // The file is stored under its md5 text, so the requested path plays no part in the read.
    return info->isRom ? getRomFileData(info->md5, size) : getWritableFileData(info->md5, size);
}

FILE* FileUtilsPackage::getFileHandle(const char* path, const char* mode) {
    if (!path) return nullptr;
    if (path[0] == '/') {
        FILE* f = engine::openRegularFile(path, mode);
        if (!f) printLog("normal file not found:%s", path);
        return f;
    }
    const FileInfo* info = findEntry(path);
    if (!info) {
        printLog("file not found:%s", path);
        return nullptr;
    }
    if (info->isRom) {
        unsigned long length = 0;
        // Uses the Impl reader, so the bytes are not descrambled, in line with the branch below,
        // which opens the stored file as it is.
        unsigned char* data = getRomFileDataImpl(info->md5, DefaultCreateDataBuffer, &length);
        if (!data) return nullptr;
        // An APK entry has no file of its own to open, so its bytes are offered through a memory
        // file with a fixed mode; the caller's mode applies to the other branches.
        return openMemoryFile(data, length, "wb+");
    }
    FILE* f = engine::openRegularFile(getWritablePath() + info->md5, mode);
    if (!f) printLog("normal file not found:%s", path);
    return f;
}

std::string FileUtilsPackage::fullPathForFilename(const char* name) {
    if (!name) return "";
    const FileInfo* info = findEntry(name);
    // An unknown name comes back unchanged, whereas fullPathFromRelativeFile answers it with an
    // empty string.
    return info ? info->origin : std::string(name);
}

// Names are resolved by the manifest alone, so this and the other lookup and search path setters
// do nothing.
void FileUtilsPackage::loadFilenameLookupDictionaryFromFile(const char*) {}

void FileUtilsPackage::setFilenameLookupDictionary(const std::map<std::string, std::string>&) {}

const char* FileUtilsPackage::fullPathFromRelativeFile(const char* name, const char*) {
    const FileInfo* info = name ? findEntry(name) : nullptr;
    // Points into the manifest entry, so a caller that keeps the text beyond a change to the
    // manifest must copy it.
    return info ? info->origin.c_str() : "";
}

void FileUtilsPackage::setSearchPaths(const std::vector<std::string>&) {}

void FileUtilsPackage::addSearchPath(const char*) {}

std::string FileUtilsPackage::getWritablePath() {
    std::string dir = engine::Platform::filesDir();
    // An empty directory stays empty; adding the slash would turn "a" into "/a", a path at the
    // root.
    return dir.empty() ? "" : dir + "/";
}

// Answers from the manifest without touching the disk. An absolute path is also looked up by its
// bare name here, unlike in getFileData.
bool FileUtilsPackage::isFileExist(const std::string& path) { return findEntry(path) != nullptr; }

std::string FileUtilsPackage::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& name) {
    // Plain joining: directory must bring its own slash, as in "ui/" and "a.png".
    return directory + name;
}
