#pragma once
// Where a file named by a movie is opened. A reference whose first character is '/' or
// whose second is ':' stands as it is; any other is appended to the movie's working
// directory (no separator added).
//
// Movies reach the files of the resource package, not the whole device: a result that
// climbs with ".." above the package's top, or an absolute path outside the package's
// directories (the writable directory, absolute search paths of the engine's file utility,
// and the movie's own directory for references relative to it), is refused with a line of
// the error log and given as the empty text.

#include "swf/core/String.h"

namespace swf {

String getFullURL(const String& workdir, const char* url);

// Whether an absolute path lies in one of the package's directories.
bool isInsidePackageDirectory(const char* absolutePath);

}  // namespace swf
