#pragma once
// Reads a SWF file the way the player does (createMovie, the tag loaders, the JPEG and
// zlib readers) and lists what its definition holds: the dictionary (id, kind, size and,
// for bitmaps, the CRC32 of the decoded pixels), the exports, the symbol classes, the
// frame labels, and the lines the player logged while reading. Never crashes or hangs on
// any input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace swf {
class MovieDefImpl;
}

namespace swfinfo {

struct DefinitionEntry {
    std::string dictionary;  // "character", "font", "bitmap" or "sound"
    int id = 0;
    std::string kind;   // what the definition is: "bitmap", "sprite", "font", ...
    std::string size;   // "37x23" (pixels), or "" when it has none
    std::string pixels;  // for bitmaps: "RGB 0x1a2b3c4d", the format and the CRC32 of its pixels
};

struct Definitions {
    bool loaded = false;  // false: not a SWF movie, or it cannot be opened
    int version = 0;
    int frameCount = 0;
    std::vector<DefinitionEntry> dictionary;  // by dictionary, then id
    std::vector<std::string> exports;         // "name -> bitmap 3"
    std::vector<std::string> symbolClasses;   // "0 game.Main"
    std::vector<std::string> labels;          // "2 intro"
    std::vector<std::string> log;             // the player's log lines, without line ends
};

// Starts the player library for the reads (and finalizes it when it goes); one at a time.
class DefinitionReader {
public:
    DefinitionReader();
    ~DefinitionReader();
    DefinitionReader(const DefinitionReader&) = delete;
    DefinitionReader& operator=(const DefinitionReader&) = delete;

    // A relative path is read from the current folder.
    Definitions read(const char* path);
    // The same over a movie held in memory (no imports are resolved relative to it).
    Definitions read(const uint8_t* data, size_t size);

private:
    Definitions finish(swf::MovieDefImpl* movie);
};

void printDefinitions(const Definitions& definitions, std::FILE* out);

}  // namespace swfinfo
