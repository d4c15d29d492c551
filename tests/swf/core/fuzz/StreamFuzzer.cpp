// Fuzzes the SWF stream reader over outside input: the movie header and tag framing as
// swfinfo reads them (plain, or through the zlib adapter when the input says "CWS"),
// then every record reader over the bodies of the tags.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "swf/runtime/BufferedFile.h"
#include "swf/core/Color.h"
#include "swf/core/CxForm.h"
#include "swf/runtime/File.h"
#include "swf/core/Matrix.h"
#include "swf/core/Rect.h"
#include "swf/core/Stream.h"
#include "swf/core/ZlibAdapter.h"
#include "tools/swfinfo/SwfInfo.h"

namespace {

// A read cursor over the fuzzer's input, handed to each File callback as its user pointer. It
// borrows the data, and each pass makes its own so that positions do not mix.
struct Bytes {
    const uint8_t* data;
    int size;
    int position;
};

int readBytes(void* destination, int count, void* user) {
    Bytes* b = static_cast<Bytes*>(user);
    int n = b->size - b->position;
    // Delivers the smaller of what is left and what was asked: with size 10, position 8 and count
    // 5 it copies 2 bytes. After a seek past the end the remainder is negative and the result is
    // 0.
    if (n > count) n = count;
    if (n <= 0) return 0;
    std::memcpy(destination, b->data + b->position, size_t(n));
    b->position += n;
    return n;
}
int seekBytes(int position, void* user) {
    Bytes* b = static_cast<Bytes*>(user);
    // Only negative positions are clamped. A position past the end is kept, which is why the read
    // and end checks compare with the size instead of testing for equality.
    b->position = position < 0 ? 0 : position;
    return 0;
}
int seekToEnd(void* user) {
    Bytes* b = static_cast<Bytes*>(user);
    b->position = b->size;
    return 0;
}
int tellBytes(void* user) { return static_cast<Bytes*>(user)->position; }
bool eofBytes(void* user) {
    Bytes* b = static_cast<Bytes*>(user);
    return b->position >= b->size;
}

// Reads records out of every tag body; which records depends on the tag code.
void readRecords(swf::Stream& stream, int end) {
    int tags = 0;
    while (stream.getPosition() < end && tags++ < 10000) {
        const int start = stream.getPosition();
        const int code = stream.openTag();
        swf::String text;
        // Up to 8 neighbouring values out of 9 are tried, so a long tag body meets all but one of
        // the readers. Code 4 starts with Color and never gets to read_rgb.
        for (int i = 0; i < 8 && stream.getPosition() < stream.getTagEndPosition(); ++i) {
            switch ((code + i) % 9) {
            case 0: { swf::Rect r; r.read(&stream); break; }
            case 1: { swf::Matrix m; m.read(&stream); break; }
            case 2: { swf::CxForm c; c.read_rgba(&stream); break; }
            case 3: { swf::CxForm c; c.read_rgb(&stream); break; }
            case 4: { swf::Color c; c.read(&stream, code); break; }
            case 5: stream.readString(&text); break;
            case 6: stream.readStringWithLength(&text); break;
            case 7: stream.readVU32(); stream.readFloat16(); stream.readFixed(); stream.readDouble(); break;
            // The 5 bits read first choose the width of the signed number, 0 to 31 bits, so the
            // zero width is covered too.
            default: stream.readSInt(stream.readUInt(5)); break;
            }
        }
        stream.closeTag();
        // Tag code 0 ends a movie. The comparison with start stops the loop when a tag makes no
        // progress, and the count of 10000 bounds the rest.
        if (code == 0 || stream.readPastEnd() || stream.getPosition() <= start) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The limit of 1 MiB also guarantees that the casts of size to int lose nothing.
    if (size > (1u << 20)) return 0;
    {
        Bytes bytes{data, static_cast<int>(size), 0};
        swf::File file(&bytes, readBytes, nullptr, seekBytes, seekToEnd, tellBytes, eofBytes, nullptr);
        swfinfo::readSummary(&file);
    }
    if (size < 8) return 0;
    const bool compressed = data[0] == 'C';
    // Starts behind the 8 header bytes (signature, version and length), which are never
    // compressed.
    Bytes bytes{data, static_cast<int>(size), 8};
    swf::File file(&bytes, readBytes, nullptr, seekBytes, seekToEnd, tellBytes, eofBytes, nullptr);
    // Either wrapper reads through file, so file has to outlive body.
    swf::File* body = compressed ? swf::zlib_adapter::make_inflater(&file) : swf::getBufferedFile(&file);
    {
        // The inner scope destroys the stream before the body it reads from is deleted.
        swf::Stream stream(body, compressed);
        int end = static_cast<int>(size);
        stream.setDataEnd(end);
        swf::Rect frame;
        frame.read(&stream);
        // The two 16-bit values after the frame rectangle are the frame rate and the frame count;
        // they must be consumed for the first tag to line up.
        stream.readU16();
        stream.readU16();
        readRecords(stream, end);
    }
    delete body;
    return 0;
}
