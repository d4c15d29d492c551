#pragma once
// The audio engine's one file system: every engine file opens and closes here. Besides
// plain files it serves entries stored in zip archives (as windows into the archive file)
// and can prefix every path with the directory on top of a directory stack. One mutex
// guards opening, closing, the archives and the directory stack.

#include "zun/src/FileIOHooks.h"
#include "zun/src/FileInterface.h"
#include "zun/src/Mutex.h"
#include "zun/src/SAllocator.h"
#include "zun/src/ZunAlloc.h"

namespace zun {

class CZipReader;

class FileSystemInterface : public ZunAllocated {
public:
    // The IO hooks all engine files use; all null until a file system is constructed.
    static FileIOHooks m_IOFunc;
    static FileSystemInterface* m_instance;

    // The singleton, created on first use (a FileSystemStdio).
    static FileSystemInterface* GetInstance();
    static void DestroyInstance();

    virtual ~FileSystemInterface();
    FileSystemInterface(const FileSystemInterface&) = delete;
    FileSystemInterface& operator=(const FileSystemInterface&) = delete;

    // Null when nothing answers to the path.
    virtual FileInterface* OpenFile(const char* path, ZunFileAccessMode mode);
    // -1 for null, else 0.
    virtual int CloseFile(FileInterface* file);
    // Replaces every archive by this one; 0, or -1 when it cannot be read.
    virtual int SetArchive(const char* path, bool lowerCase, bool stripPaths, bool archivesFirst);
    // Adds an archive behind the others; 0, or -1 when it cannot be read.
    virtual int AddArchive(const char* path, bool lowerCase, bool stripPaths, bool archivesFirst);
    // 0, or -1 for null.
    virtual int PushDirectory(const char* dir);
    // Always -1.
    virtual int PopDirectory();
    // The same without taking the mutex, for code already holding it.
    virtual FileInterface* _OpenFile(const char* path, ZunFileAccessMode mode);
    virtual int _CloseFile(FileInterface* file);

    // Copies the part of path up to and including its last '/' into dst: 0, or -1 when a
    // pointer is null, the path has no '/' (dst becomes empty) or it does not fit.
    static int GetDirectory(char* dst, int dstSize, const char* path);

    size_t GetArchiveCount();
    bool GetArchivesFirst();

protected:
    FileSystemInterface() = default;

private:
    int AddArchiveLocked(const char* path, bool lowerCase, bool stripPaths, bool archivesFirst);
    FileInterface* OpenFromArchives(const ZunString& fullPath, ZunFileAccessMode mode);
    void DestroyArchives();

    bool m_archivesFirst = false;
    ZunList<CZipReader*> m_archives;
    ZunList<ZunString> m_directories;
    Mutex m_mutex;
};

// Creates the default file system.
FileSystemInterface* ZunNewFileSystem();

}  // namespace zun
