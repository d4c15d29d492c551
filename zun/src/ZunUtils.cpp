/*
 * Turns a file path into an engine data source. The loaders differ in what they hand to the
 * engine: the path itself for streaming, or a memory block already filled from the file. The
 * flag-driven loader picks one of them, and the auto-detecting ones first derive the decoder type
 * from the extension and then delegate. Loading goes through the ZunEngine singleton.
 */
#include "zun/src/ZunUtils.h"

#include <cstring>

#include "zun/src/FileSystemInterface.h"
#include "zun/src/StreamMemoryBuffer.h"
#include "zun/src/ZunEngine.h"

namespace zun {

namespace {

constexpr int kStreamMemory = 0;
constexpr int kStreamFile = 1;
constexpr int kReadChunk = 65536;
constexpr int kLoadingModeMask = 0xFFFF;

}  // namespace

DataHandle ZunUtils::LoadDataSourceFromFile(const char* path, int decoderType, int group) {
    // The source kind tells the engine how to read the untyped pointer: a path here, a
    // StreamMemoryBufferParams for kStreamMemory. The cast only fits the parameter's type.
    return ZunEngine::GetZunEngine()->LoadDataSource(kStreamFile, const_cast<char*>(path), decoderType, nullptr,
                                                     group);
}

DataHandle ZunUtils::LoadDataSourceFromFileToRAM(const char* path, int decoderType, int group) {
    FileSystemInterface* files = FileSystemInterface::GetInstance();
    if (!path || !files) return DataHandle();
    FileInterface* file = files->OpenFile(path, ZUN_FILE_RB);
    if (!file) return DataHandle();
    // The size comes from seeking to the end, so the file must be rewound before reading. A failed
    // seek and an empty file both end in the invalid handle.
    int size = file->Seek(0, ZUN_SEEK_END) == 0 ? file->Tell() : -1;
    if (size <= 0 || file->Seek(0, ZUN_SEEK_BEGIN) != 0) {
        files->CloseFile(file);
        return DataHandle();
    }
    auto* buffer = static_cast<unsigned char*>(ZunAlloc(static_cast<size_t>(size)));
    if (!buffer) {
        files->CloseFile(file);
        return DataHandle();
    }
    // Never more than is left of the buffer, and the stream gets what was actually read.
    int got = 0;
    // Read may return less than asked, so the loop continues from got until the buffer is full or
    // nothing more arrives. A file of 100000 bytes takes a chunk of 65536 and one of 34464 if the
    // reads are complete.
    while (got < size) {
        int chunk = size - got < kReadChunk ? size - got : kReadChunk;
        int n = file->Read(buffer + got, 1, chunk);
        if (n <= 0) break;
        got += n;
    }
    files->CloseFile(file);

    StreamMemoryBufferParams memory;
    memory.m_buffer = buffer;
    memory.m_size = got;
    // The block is handed over without a copy, so it must not be freed here once the engine has
    // been given it.
    memory.m_copy = 0;
    memory.m_takeOwnership = 1;
    ZunEngine* engine = ZunEngine::GetZunEngine();
    if (!engine->IsInitialized()) {
        // Nothing would take the buffer over.
        ZunFree(buffer);
        return DataHandle();
    }
    return engine->LoadDataSource(kStreamMemory, &memory, decoderType, nullptr, group);
}

DataHandle ZunUtils::LoadDataSourceFromFileAsRAW(const char* path, int decoderType, int group) {
    DataHandle streamed = LoadDataSourceFromFile(path, decoderType, group);
    return ZunEngine::GetZunEngine()->ConvertToRawSource(streamed);
}

DataHandle ZunUtils::LoadDataSourceFromFileEx(const char* path, int decoderType, int flags, int group) {
    // The order sets the precedence: the asynchronous bit wins over the RAM bit. Raw is compared
    // for equality, so combined with another bit it is not chosen.
    if (flags & ZUN_LOAD_ASYNC) {
        return ZunEngine::GetZunEngine()->LoadDataSourceAsync(kStreamFile, const_cast<char*>(path), decoderType,
                                                              nullptr, group, flags & kLoadingModeMask);
    }
    if (flags & ZUN_LOAD_TO_RAM) return LoadDataSourceFromFileToRAM(path, decoderType, group);
    if (flags == ZUN_LOAD_AS_RAW) return LoadDataSourceFromFileAsRAW(path, decoderType, group);
    return LoadDataSourceFromFile(path, decoderType, group);
}

int ZunUtils::DecoderTypeOfPath(const char* path) {
    if (!path) return -1;
    // Only the text after the last dot counts: "a.b.ogg" gives "ogg", while "song.flac" fails the
    // length check.
    const char* dot = std::strrchr(path, '.');
    if (!dot) return -1;
    char extension[4] = {0, 0, 0, 0};
    size_t length = std::strlen(dot + 1);
    if (length != 3) return -1;
    for (size_t i = 0; i < 3; ++i) {
        char c = dot[1 + i];
        // Letters below 'a' are taken as capitals.
        extension[i] = c < 'a' ? static_cast<char>(c + 32) : c;
    }
    if (std::strcmp(extension, "wav") == 0) return DecoderInterface::TYPE_WAV;
    if (std::strcmp(extension, "ogg") == 0) return DecoderInterface::TYPE_VORBIS;
    if (std::strcmp(extension, "mpc") == 0) return DecoderInterface::TYPE_MUSEPACK;
    if (std::strcmp(extension, "zna") == 0) return DecoderInterface::TYPE_NATIVE;
    return -1;
}

DataHandle ZunUtils::LoadDataSourceFromFileAutoDetectDecoder(const char* path, int group) {
    int type = DecoderTypeOfPath(path);
    if (type < 0) return DataHandle();
    return LoadDataSourceFromFile(path, type, group);
}

// Takes group before flags, the reverse of LoadDataSourceFromFileEx; both are ints, so the
// compiler will not catch a swap. The last argument is ignored.
DataHandle ZunUtils::LoadDataSourceFromFileAutoDetectDecoderEx(const char* path, int group, int flags, void*) {
    int type = DecoderTypeOfPath(path);
    if (type < 0) return DataHandle();
    return LoadDataSourceFromFileEx(path, type, flags, group);
}

}  // namespace zun
