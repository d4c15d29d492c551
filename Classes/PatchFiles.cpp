/*
 * Moves whole files between disk and memory through raw POSIX descriptors, handing each failure
 * back as an errno value. Reading sizes the buffer from fstat and then fills it in a loop. Writing
 * goes through a temporary sibling file: create, write, close, rename, in that order, so the
 * target changes only at the last step. The two helpers at the end turn a result into a message
 * and a 0 or 1 return code.
 */
#include "Classes/PatchFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/engine/Log.h"

namespace patchfiles {

namespace {

// Positions and sizes in patches are 32-bit, and the suffix sort needs one slot more.
constexpr off_t kMaxFileSize = 0x7FFFFFFE;

// Reads into data until it is full or the file ends; false with errno.
bool readInto(int fd, std::vector<uint8_t>& data, int& error) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = read(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        // The file can shrink after its size was taken; the resize below then cuts the unread
        // tail, so 60 bytes read into a buffer of 100 leave 60. Bytes added meanwhile are not
        // read.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    return true;
}

bool writeAll(int fd, const uint8_t* data, size_t size, int& error) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new file beside path, opened for writing; -1 with errno.
int createTemporary(const std::string& path, std::string& temporary) {
    // The process id separates processes and the atomic counter separates threads, so two writers
    // of one path do not share a temporary.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL refuses an existing file, and only that refusal leads to another name. Any other
        // error returns at once with errno as open left it.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool readAll(const std::string& path, std::vector<uint8_t>& data, int& error, bool* opened) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened) *opened = fd >= 0;
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat info;
    bool ok = true;
    if (fstat(fd, &info) != 0) {
        error = errno;
        ok = false;
    } else if (info.st_size > kMaxFileSize) {
        error = EFBIG;
        ok = false;
    }
    if (ok) {
        try {
            data.assign(static_cast<size_t>(info.st_size), 0);
            ok = readInto(fd, data, error);
        } catch (const std::bad_alloc&) {
            error = ENOMEM;
            ok = false;
        }
    }
    // Reached on success and failure alike once the file is open. The error was copied before
    // this, so close cannot overwrite it.
    close(fd);
    return ok;
}

bool writeReplacing(const std::string& path, const uint8_t* data, size_t size, WriteStep& step, int& error) {
    std::string temporary;
    int fd = createTemporary(path, temporary);
    if (fd < 0) {
        step = WriteStep::Create;
        error = errno;
        return false;
    }
    if (!writeAll(fd, data, size, error)) {
        step = WriteStep::Write;
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    // A delayed write error may surface only here, so the rename has to wait for a successful
    // close.
    if (close(fd) != 0) {
        step = WriteStep::Close;
        error = errno;
        unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        step = WriteStep::Rename;
        // Saved before unlink, which may set errno itself.
        error = errno;
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace patchfiles

namespace patchfiles {

std::string systemMessage(const std::string& what, int error) { return what + ": " + std::strerror(error); }

int finish(bool ok, const std::string& message, std::string* failure) {
    // On success nothing is logged and failure keeps its old content.
    if (ok) return 0;
    engine::printLogText(message.c_str());
    if (failure) *failure = message;
    return 1;
}

}  // namespace patchfiles
