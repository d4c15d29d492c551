// Fuzzes movie loading over outside input: the header, the tag loop and every tag loader
// of MovieDefImpl::read (bitmaps with the JPEG and zlib readers, native images, exports,
// imports, symbol classes, labels, scenes, DoABC), as swfinfo --defs reads a movie, with
// a render back end that takes the bitmaps' pixels.

#include <cstddef>
#include <cstdint>

#include "tools/swfinfo/SwfDefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static swfinfo::DefinitionReader* s_reader = new swfinfo::DefinitionReader();
    s_reader->read(data, size);
    return 0;
}
