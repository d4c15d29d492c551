#pragma once
// One headless run of a movie: the player library started with a host that logs to
// standard error, the movie loaded as the host layer loads it and advanced frame by frame
// the way the host layer does (a first advance of 0.0001 s right after loading, then one
// frame period per frame, each followed by the display pass). Trace lines go to the
// caller's sink.
//
// Without a picture there is no render back end and no texture. With a picture the
// engine's GL view is made at the stage size, the GLES2 back end draws with textures from
// CTextureManager, every frame is first cleared to the movie's background colour, and the
// last frame is written as an opaque PNG.

#include <string>

namespace swfrun {

enum RunStatus { RUN_OK = 0, RUN_UNREADABLE = 1, RUN_NO_PICTURE = 3 };

typedef void (*TraceSink)(const char* line, void* user);

// Plays exactly `frames` movie frames of the file (at least one); with a non-empty
// `picture` path the last frame is written there.
RunStatus runMovie(const std::string& path, int frames, TraceSink sink, void* user,
                   const std::string& picture = std::string());

}  // namespace swfrun
