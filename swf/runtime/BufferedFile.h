#pragma once
// The 4 KB read buffer put in front of movie files: the stream's many small reads cost
// one read of the inner file per 4 KB, and seeks inside the buffered window are free.

#include "swf/runtime/File.h"

namespace swf {

// A new file that reads `inner` through a 4,096-byte buffer. Closing it frees the buffer,
// not `inner`, which stays with its owner and must outlive it.
File* getBufferedFile(File* inner);

}  // namespace swf
