#pragma once
// One headless run of a movie: the player library started with a host that has no
// textures and logs to standard error, no render back end, the movie loaded as the host
// layer loads it and advanced frame by frame the way the host layer does (a first
// advance of 0.0001 s right after loading, then one frame period per frame, each
// followed by the display pass). Trace lines go to the caller's sink.

#include <string>

namespace swfrun {

enum RunStatus { RUN_OK = 0, RUN_UNREADABLE = 1 };

typedef void (*TraceSink)(const char* line, void* user);

// Plays exactly `frames` movie frames of the file (at least one).
RunStatus runMovie(const std::string& path, int frames, TraceSink sink, void* user);

}  // namespace swfrun
