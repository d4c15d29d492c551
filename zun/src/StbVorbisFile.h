#pragma once
// The stb_vorbis interface as the engine builds it: its file handle is our stream cursor
// (see StbVorbisBuild.cpp, which compiles the library with its stdio calls routed to the
// cursor and its allocation to ZunAlloc/ZunFree).

#include <cstdio>

#include "zun/src/StreamCursorInterface.h"

#define FILE zun::StreamCursorInterface
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
#undef STB_VORBIS_HEADER_ONLY
#undef FILE

namespace zun {

// stb_vorbis_open_file(stream, 0, error, null), freeing what the library leaves behind
// when it refuses the stream.
stb_vorbis* StbVorbisOpen(StreamCursorInterface* stream, int* error);

}  // namespace zun
