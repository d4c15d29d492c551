#pragma once
// Tells a movie from a JPEG image by the last four characters of a file name.

namespace swf {

enum FileType { FILE_TYPE_UNKNOWN = 0, FILE_TYPE_SWF = 1, FILE_TYPE_JPG = 2 };

// ".swf" and ".jpg" in any case; a name of four characters or fewer (or null) is unknown.
int get_file_type(const char* url);

}  // namespace swf
