/*
 * Wraps a stream behind a table of callbacks, so that code using a File never needs to know what
 * lies underneath. The stdio functions at the top are one such table, and the path and FILE*
 * constructors both attach it through attachStdio. Public calls forward to the callback with the
 * data pointer, or give a fixed answer when there is none. Closing empties the table, which puts
 * the object back into that answer-by-default state.
 */
#include "swf/runtime/File.h"

#include "platform/engine/FileUtils.h"
#include "swf/core/HostInterface.h"
#include "swf/core/Library.h"

namespace swf {

namespace {

FILE* stream(void* data) { return static_cast<FILE*>(data); }

int stdioRead(void* destination, int count, void* data) {
    // A negative count would turn into a huge size_t in the cast below.
    if (count <= 0) return 0;
    return static_cast<int>(std::fread(destination, 1, size_t(count), stream(data)));
}

int stdioWrite(const void* source, int count, void* data) {
    if (count <= 0) return 0;
    return static_cast<int>(std::fwrite(source, 1, size_t(count), stream(data)));
}

int stdioSeek(int position, void* data) {
    // A successful fseek clears the end flag by itself but not the error flag, so both are cleared
    // here first.
    std::clearerr(stream(data));
    return std::fseek(stream(data), position, SEEK_SET) == 0 ? FILE_OK : FILE_SEEK_ERROR;
}

int stdioSeekToEnd(void* data) { return std::fseek(stream(data), 0, SEEK_END) == 0 ? FILE_OK : FILE_SEEK_ERROR; }

int stdioTell(void* data) { return static_cast<int>(std::ftell(stream(data))); }

// feof turns true only after a read has run into the end: having read exactly the 10 bytes of a
// 10-byte file, it is still false.
bool stdioGetEof(void* data) { return std::feof(stream(data)) != 0; }

int stdioClose(void* data) { return std::fclose(stream(data)) == 0 ? FILE_OK : FILE_CLOSE_ERROR; }

}  // namespace

File::File(void* data, ReadFunc onRead, WriteFunc onWrite, SeekFunc onSeek, SeekToEndFunc onSeekToEnd,
           TellFunc onTell, GetEofFunc onGetEof, CloseFunc onClose) {
    attach(data, onRead, onWrite, onSeek, onSeekToEnd, onTell, onGetEof, onClose);
    m_error = 0;
}

File::File(const char* path, const char* mode) {
    // Leaves the table empty and m_error at its initial 1.
    if (!path || !mode) return;
    // The host's mapping is in force while the library runs (between initialize and
    // finalize); finalize keeps the pointer of a host that may be gone by then.
    HostInterface* host = getDefaultContext() ? getHostInterface() : nullptr;
    const String mapped = host ? host->getFile(path, mode) : String(path);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->isAbsolutePath(mapped.c_str()))
        attachStdio(std::fopen(mapped.c_str(), mode));
    else
        attachStdio(files->getFileHandle(mapped.c_str(), mode));
}

File::File(FILE* stream) { attachStdio(stream); }

bool File::isFileExist(const char* path) {
    if (!path) return false;
    return engine::FileUtils::getInstance()->isFileExist(std::string(path));
}

File::~File() { close(); }

void File::attach(void* data, ReadFunc onRead, WriteFunc onWrite, SeekFunc onSeek, SeekToEndFunc onSeekToEnd,
                  TellFunc onTell, GetEofFunc onGetEof, CloseFunc onClose) {
    m_data = data;
    m_read = onRead;
    m_write = onWrite;
    m_seek = onSeek;
    m_seekToEnd = onSeekToEnd;
    m_tell = onTell;
    m_getEof = onGetEof;
    m_close = onClose;
}

void File::attachStdio(FILE* stream) {
    if (!stream) return;
    attach(stream, stdioRead, stdioWrite, stdioSeek, stdioSeekToEnd, stdioTell, stdioGetEof, stdioClose);
    m_error = 0;
}

int File::read(void* destination, int count) { return m_read ? m_read(destination, count, m_data) : 0; }

int File::write(const void* source, int count) { return m_write ? m_write(source, count, m_data) : 0; }

int File::seek(int position) { return m_seek ? m_seek(position, m_data) : FILE_SEEK_ERROR; }

int File::seekToEnd() { return m_seekToEnd ? m_seekToEnd(m_data) : FILE_SEEK_ERROR; }

int File::tell() { return m_tell ? m_tell(m_data) : 0; }

bool File::getEof() { return m_getEof ? m_getEof(m_data) : true; }

int File::close() {
    int result = FILE_OK;
    // fclose gives up the stream even when it reports an error, so the table is emptied whatever
    // the result. A second close, such as the destructor's after an explicit one, then finds no
    // callback and returns FILE_OK.
    if (m_close) result = m_close(m_data);
    attach(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return result;
}

int File::readFully(MemBuf* buffer, int count) {
    if (count == -1) count = buffer->size();
    unsigned char* destination = buffer->data();
    int total = 0;
    while (total < count) {
        // After close m_error is still 0, but getEof answers true without a callback, so a closed
        // file reads nothing.
        if (m_error || getEof()) break;
        const int got = read(destination + total, count - total);
        // Callbacks may deliver less than was asked, hence the loop. With count 100 and 60 bytes
        // left in a stdio file, the first read gives 60 and sets the end flag, and 60 is returned.
        // A read that gives nothing also ends it, so the loop can't spin.
        if (got <= 0) break;
        total += got;
    }
    return total;
}

}  // namespace swf
