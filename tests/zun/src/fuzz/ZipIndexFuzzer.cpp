// libFuzzer target: the zip index over a file held in memory (walked or read from its
// cached table), lookups, windows on the entries, and a cached table written and read
// back. The engine's IO hooks are pointed at the memory file, as the sound manager points
// them at the resource store.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "zun/src/CZipReader.h"
#include "zun/src/FileSystemStdio.h"
#include "zun/src/ZipTableSerializer.h"

namespace {

// Contents sit apart from the open handles, so bytes written through one handle can be read
// through a later one.
struct MemoryFile {
    std::vector<uint8_t> bytes;
};

// One open file: each has its own position.
struct Handle {
    // Borrowed from one of the two globals; closing a handle does not free it.
    MemoryFile* file;
    long position;
};

MemoryFile g_archive;
MemoryFile g_table;

MemoryFile* Lookup(const char* path) {
    if (std::strcmp(path, "fuzz.zip") == 0) return &g_archive;
    if (std::strcmp(path, "table.zip") == 0) return &g_table;
    return nullptr;
}

// A write-plus open empties the file, so each table starts afresh; other modes keep the contents.
// An unknown path gives null. The caller owns the handle until Close.
void* Open(const char* path, zun::ZunFileAccessMode mode) {
    MemoryFile* file = Lookup(path);
    if (!file) return nullptr;
    if (mode == zun::ZUN_FILE_W_PLUS_B) file->bytes.clear();
    return new Handle{file, 0};
}

// Copies whole items only. With 10 bytes left, size 4 and count 5, it returns 2 and moves on by 8,
// leaving the last 2 bytes unread. A position at or past the end gives 0.
int Read(void* buffer, int size, int count, void* opened) {
    auto* handle = static_cast<Handle*>(opened);
    std::vector<uint8_t>& bytes = handle->file->bytes;
    if (size <= 0 || count <= 0) return 0;
    long available = static_cast<long>(bytes.size()) - handle->position;
    long items = available > 0 ? available / size : 0;
    if (items > count) items = count;
    if (items > 0) std::memcpy(buffer, bytes.data() + handle->position, static_cast<size_t>(items * size));
    handle->position += items * size;
    return static_cast<int>(items);
}

int Write(const void* buffer, int size, int count, void* opened) {
    auto* handle = static_cast<Handle*>(opened);
    std::vector<uint8_t>& bytes = handle->file->bytes;
    if (size <= 0 || count <= 0) return 0;
    size_t end = static_cast<size_t>(handle->position) + static_cast<size_t>(size) * count;
    // A write that would end beyond 4 MiB is refused whole, which bounds the memory used by one
    // input.
    if (end > (1u << 22)) return 0;
    // Growth fills with zeros any gap left by seeking past the end.
    if (bytes.size() < end) bytes.resize(end);
    std::memcpy(bytes.data() + handle->position, buffer, static_cast<size_t>(size) * count);
    handle->position = static_cast<long>(end);
    return count;
}

// Positions past the end are accepted. One before the start returns -1 and leaves the position as
// it was.
int Seek(void* opened, int offset, zun::ZunFileSeekOrigin origin) {
    auto* handle = static_cast<Handle*>(opened);
    long base = origin == zun::ZUN_SEEK_END ? static_cast<long>(handle->file->bytes.size())
                : origin == zun::ZUN_SEEK_CURRENT ? handle->position
                                                 : 0;
    long target = base + offset;
    if (target < 0) return -1;
    handle->position = target;
    return 0;
}

int Tell(void* opened) { return static_cast<int>(static_cast<Handle*>(opened)->position); }

int Close(void* opened) {
    delete static_cast<Handle*>(opened);
    return 0;
}

void Exercise(zun::FileSystemInterface& fs, const char* path, bool lowerCase, bool stripPaths) {
    zun::CZipReader reader(fs, path, lowerCase, stripPaths);
    if (!reader.IsValid()) return;
    for (const auto& item : reader.getEntries()) {
        int offset = 0;
        int size = 0;
        // Each entry is looked up twice, by its stored name and by its index key, which may differ
        // when lower-casing or path stripping is on.
        reader.getFileInfo(item.second.m_storedName.c_str(), offset, size);
        reader.getFileInfo(item.first.c_str(), offset, size);
    }
    {
        // The inner block destroys the writer before the table is opened again for reading.
        zun::ZipTableSerializer writer(fs, "table.zip", zun::ZUN_ZIP_CREATE);
        reader.ExportHeader(writer);
    }
    zun::CZipReader again(fs, "table.zip", lowerCase, stripPaths);
    (void)again.getFileCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_archive.bytes.assign(data, data + size);
    zun::FileSystemStdio fs;
    // The hooks are static and must be in place before the first reader opens a path. Their order
    // is read, write, seek, tell, open, close.
    zun::FileSystemInterface::m_IOFunc = zun::FileIOHooks{&Read, &Write, &Seek, &Tell, &Open, &Close};
    Exercise(fs, "fuzz.zip", false, false);
    Exercise(fs, "fuzz.zip", true, true);

    // Windows on whatever the archive names, through the file system.
    if (fs.AddArchive("fuzz.zip", true, true, true) != 0) return 0;
    zun::CZipReader reader(fs, "fuzz.zip", true, true);
    for (const auto& item : reader.getEntries()) {
        zun::FileInterface* file = fs.OpenFile(item.first.c_str(), zun::ZUN_FILE_RB);
        if (!file) continue;
        char buffer[256];
        file->Read(buffer, 1, sizeof buffer);
        file->Seek(-4, zun::ZUN_SEEK_END);
        // Starting four bytes before the end, ten items of three bytes ask for more than is left,
        // and the remainder is not a whole item.
        file->Read(buffer, 3, 10);
        fs.CloseFile(file);
    }
    return 0;
}
