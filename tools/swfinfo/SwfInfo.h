#pragma once
// Reads a SWF file's header and tag framing the way the player does (File, the zlib
// adapter for "CWS", Stream) and says what is wrong with a malformed file. Never
// crashes or hangs on any input.

#include <cstdio>
#include <string>
#include <vector>

#include "swf/core/Rect.h"

namespace swf {
class File;
}

namespace swfinfo {

struct TagEntry {
    int code = 0;
    int length = 0;        // body bytes, as applied (after any cut)
    int offset = 0;        // of the tag header, in the uncompressed file
    int headerLength = 0;  // 2, or 6 for a long header
};

struct Summary {
    std::string signature;  // "FWS", "CWS", "ZWS" or the first bytes read
    int version = 0;
    unsigned fileLength = 0;  // as declared by the header
    bool headerRead = false;  // the frame rectangle, rate and count were read
    swf::Rect frameRect;      // pixels
    float frameRate = 0;
    int frameCount = 0;
    int firstTagOffset = 0;
    std::vector<TagEntry> tags;
    // Everything found wrong, one line each; empty for a well-formed file.
    std::vector<std::string> problems;
};

// Reads from the file's current position.
Summary readSummary(swf::File* file);
// Opens and reads a path (a relative one from the current folder); a file that cannot
// be opened is a problem.
Summary readSummary(const char* path);
void printSummary(const Summary& summary, std::FILE* out);

}  // namespace swfinfo
