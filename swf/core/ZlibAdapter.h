#pragma once
// Turns a file holding a zlib stream into a file of the inflated bytes, with reading,
// telling, end of file, forward and backward seeking and closing. Compressed ("CWS")
// movies are read through it.

#include "swf/runtime/File.h"

namespace swf {
namespace zlib_adapter {

// A new file over the zlib data that starts at `in`'s current position. The caller owns
// it; closing it closes the inflater, not `in`, and leaves `in` positioned right after
// the compressed data consumed. Reads give 0 once zlib reported an error.
File* make_inflater(File* in);

}  // namespace zlib_adapter
}  // namespace swf
