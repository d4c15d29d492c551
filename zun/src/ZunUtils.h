#pragma once
// Loaders of data sources from files, in the ways the engine supports: streamed from the
// file, read whole into memory, decoded to raw PCM, asynchronously, or with the decoder
// chosen by the file's extension. Each returns the invalid handle on failure.

#include "zun/src/Handle.h"

namespace zun {

class ZunUtils {
public:
    // Streamed from the file; the header is parsed on the calling thread.
    static DataHandle LoadDataSourceFromFile(const char* path, int decoderType, int group);
    // The whole file read into memory first.
    static DataHandle LoadDataSourceFromFileToRAM(const char* path, int decoderType, int group);
    // Decoded to PCM in memory (the streamed source is dropped).
    static DataHandle LoadDataSourceFromFileAsRAW(const char* path, int decoderType, int group);
    // By ZunSourceLoadingFlags: asynchronous, else into memory, else (exactly 2) as raw,
    // else streamed.
    static DataHandle LoadDataSourceFromFileEx(const char* path, int decoderType, int flags, int group);
    // "wav" 1, "ogg" 2, "mpc" 3, "zna" 4, with the extension's letters taken as lower
    // case; any other extension, or none, fails.
    static DataHandle LoadDataSourceFromFileAutoDetectDecoder(const char* path, int group);
    static DataHandle LoadDataSourceFromFileAutoDetectDecoderEx(const char* path, int group, int flags,
                                                                void* userData);
    // The decoder type an extension selects, or -1.
    static int DecoderTypeOfPath(const char* path);
};

}  // namespace zun
