/*
 * Resolves paths to open files, either directly through the IO hooks or as windows into archives.
 * The public calls take the mutex and pass to the underscored or Locked versions, which expect it
 * to be held already. An open prefixes the current directory, then tries archives and plain files
 * in the order m_archivesFirst sets. A file from either route is closed the same way, through its
 * own handle.
 */
#include "zun/src/FileSystemInterface.h"

#include <cstring>

#include "zun/src/CZipReader.h"
#include "zun/src/FileLimited.h"

namespace zun {

FileIOHooks FileSystemInterface::m_IOFunc = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
FileSystemInterface* FileSystemInterface::m_instance = nullptr;

FileSystemInterface* FileSystemInterface::GetInstance() {
    if (!m_instance) m_instance = ZunNewFileSystem();
    return m_instance;
}

void FileSystemInterface::DestroyInstance() {
    delete m_instance;
    // Cleared so that a later GetInstance creates a new file system instead of returning the
    // deleted one.
    m_instance = nullptr;
}

FileSystemInterface::~FileSystemInterface() { DestroyArchives(); }

FileInterface* FileSystemInterface::OpenFile(const char* path, ZunFileAccessMode mode) {
    MutexLock lock(m_mutex);
    return _OpenFile(path, mode);
}

int FileSystemInterface::CloseFile(FileInterface* file) {
    MutexLock lock(m_mutex);
    return _CloseFile(file);
}

int FileSystemInterface::_CloseFile(FileInterface* file) {
    if (!file) return -1;
    // The handle must be closed before the delete, since the file object is what holds it.
    if (file->GetFilePtr() && m_IOFunc.close) m_IOFunc.close(file->GetFilePtr());
    delete file;
    return 0;
}

FileInterface* FileSystemInterface::OpenFromArchives(const ZunString& fullPath, ZunFileAccessMode mode) {
    // Archives are searched in the order they were added. One that lacks the entry or cannot be
    // opened is passed over for the next.
    for (CZipReader* archive : m_archives) {
        int offset = 0;
        int size = 0;
        if (!archive->getFileInfo(fullPath.c_str(), offset, size)) continue;
        if (!m_IOFunc.open) continue;
        // The archive file is opened anew for this entry, so files open from the same archive have
        // separate handles and read positions.
        void* handle = m_IOFunc.open(archive->GetArchivePath(), mode);
        if (!handle) continue;
        FileInterface* file = new FileLimited(handle, fullPath.c_str(), offset, size);
        if (!file && m_IOFunc.close) m_IOFunc.close(handle);
        return file;
    }
    return nullptr;
}

FileInterface* FileSystemInterface::_OpenFile(const char* path, ZunFileAccessMode mode) {
    if (!path) return nullptr;
    ZunString fullPath;
    // Only the top directory counts; those below it are not joined on. The path is appended
    // without a separator, so the directory must bring its own slash: "sfx/" and "hit.ogg" give
    // "sfx/hit.ogg".
    if (!m_directories.empty()) fullPath = m_directories.back();
    fullPath += path;

    FileInterface* file = nullptr;
    if (!m_archives.empty() && m_archivesFirst) file = OpenFromArchives(fullPath, mode);
    if (!file && m_IOFunc.open) {
        void* handle = m_IOFunc.open(fullPath.c_str(), mode);
        if (handle) {
            file = new FileInterface(handle, fullPath.c_str());
            if (!file && m_IOFunc.close) m_IOFunc.close(handle);
        }
    }
    if (!file && !m_archives.empty() && !m_archivesFirst) file = OpenFromArchives(fullPath, mode);
    return file;
}

int FileSystemInterface::AddArchiveLocked(const char* path, bool lowerCase, bool stripPaths, bool archivesFirst) {
    CZipReader* reader = new CZipReader(*this, path, lowerCase, stripPaths);
    // One flag serves the whole list, so the latest call sets the search order for archives added
    // earlier as well.
    m_archivesFirst = archivesFirst;
    if (!reader) return -1;
    if (!reader->IsValid()) {
        delete reader;
        return -1;
    }
    m_archives.push_back(reader);
    return 0;
}

int FileSystemInterface::AddArchive(const char* path, bool lowerCase, bool stripPaths, bool archivesFirst) {
    MutexLock lock(m_mutex);
    return AddArchiveLocked(path, lowerCase, stripPaths, archivesFirst);
}

int FileSystemInterface::SetArchive(const char* path, bool lowerCase, bool stripPaths, bool archivesFirst) {
    MutexLock lock(m_mutex);
    // Removing and adding happen under one lock, so no OpenFile can find the list empty in
    // between. The old archives are gone even if the new one fails to load.
    DestroyArchives();
    return AddArchiveLocked(path, lowerCase, stripPaths, archivesFirst);
}

// Takes no lock itself: SetArchive already holds it, and the destructor runs when no one else may
// use the object.
void FileSystemInterface::DestroyArchives() {
    for (CZipReader* archive : m_archives) delete archive;
    m_archives.clear();
}

int FileSystemInterface::PushDirectory(const char* dir) {
    if (!dir) return -1;
    MutexLock lock(m_mutex);
    m_directories.push_back(ZunString(dir));
    return 0;
}

int FileSystemInterface::PopDirectory() {
    MutexLock lock(m_mutex);
    if (!m_directories.empty()) m_directories.pop_back();
    return -1;
}

int FileSystemInterface::GetDirectory(char* dst, int dstSize, const char* path) {
    if (!dst || !path) return -1;
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        if (dstSize > 0) dst[0] = '\0';
        return -1;
    }
    // Counts the slash but not the terminator: "a/b.ogg" gives 2, so dst needs at least 3 bytes.
    // If it does not fit, dst is left untouched.
    size_t length = static_cast<size_t>(slash - path) + 1;
    if (dstSize <= 0 || length >= static_cast<size_t>(dstSize)) return -1;
    std::memcpy(dst, path, length);
    dst[length] = '\0';
    return 0;
}

size_t FileSystemInterface::GetArchiveCount() {
    MutexLock lock(m_mutex);
    return m_archives.size();
}

bool FileSystemInterface::GetArchivesFirst() {
    MutexLock lock(m_mutex);
    return m_archivesFirst;
}

}  // namespace zun
