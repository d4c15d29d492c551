#pragma once
// The player's file: a data pointer and a table of callbacks. Movies, fonts, style
// sheets and images are all read through it; the stdio back end, the 4 KB read buffer
// and the zlib inflater are its implementations.

#include <cstdio>

#include "swf/core/MemBuf.h"
#include "swf/core/Memory.h"

namespace swf {

// Result codes of the callbacks.
enum FileResult { FILE_OK = 0, FILE_SEEK_ERROR = 4, FILE_CLOSE_ERROR = 5 };

class File {
public:
    SWF_PLAYER_ALLOCATED

    typedef int (*ReadFunc)(void* destination, int count, void* data);
    typedef int (*WriteFunc)(const void* source, int count, void* data);
    typedef int (*SeekFunc)(int position, void* data);
    typedef int (*SeekToEndFunc)(void* data);
    typedef int (*TellFunc)(void* data);
    typedef bool (*GetEofFunc)(void* data);
    typedef int (*CloseFunc)(void* data);

    File(void* data, ReadFunc onRead, WriteFunc onWrite, SeekFunc onSeek, SeekToEndFunc onSeekToEnd,
         TellFunc onTell, GetEofFunc onGetEof, CloseFunc onClose);
    // Opens the path the host maps the path to (while the library runs): an absolute one
    // with the standard library, any other through the engine's file utility (a bare name
    // is looked up in the resource package). getError() is 1 when that failed.
    File(const char* path, const char* mode);
    // Takes over an open stdio stream (closed with the file); a null stream gives a
    // closed file.
    explicit File(FILE* stream);
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Whether the bare file name of the path is in the resource package's manifest (asked
    // of the engine's file utility).
    static bool isFileExist(const char* path);

    // 1 while no back end is attached (the open failed), 0 otherwise.
    int getError() const { return m_error; }
    bool isOpen() const { return m_read != nullptr; }
    void* getData() const { return m_data; }

    // Each of these is safe on a closed file (nothing read, position 0, at end).
    int read(void* destination, int count);
    int write(const void* source, int count);
    int seek(int position);
    int seekToEnd();
    int tell();
    bool getEof();
    // Calls the close callback and forgets the back end; returns its result.
    int close();

    // Reads count bytes (-1: the buffer's size) into the start of a buffer that is
    // already large enough, stopping early at the end of the file. Returns the bytes read.
    int readFully(MemBuf* buffer, int count);

private:
    void attach(void* data, ReadFunc onRead, WriteFunc onWrite, SeekFunc onSeek, SeekToEndFunc onSeekToEnd,
                TellFunc onTell, GetEofFunc onGetEof, CloseFunc onClose);
    void attachStdio(FILE* stream);

    void* m_data = nullptr;
    ReadFunc m_read = nullptr;
    WriteFunc m_write = nullptr;
    SeekFunc m_seek = nullptr;
    SeekToEndFunc m_seekToEnd = nullptr;
    TellFunc m_tell = nullptr;
    GetEofFunc m_getEof = nullptr;
    CloseFunc m_close = nullptr;
    int m_error = 1;
};

}  // namespace swf
