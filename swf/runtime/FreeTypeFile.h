#pragma once
// FreeType over the player's files and allocator. Font files reach FreeType as streams of
// our own (FT_Open_Face with FT_OPEN_STREAM) whose data is a swf::File, so fonts open
// through the host's path mapping and the resource package like every other file; a
// FreeType library made by newHostFreeTypeLibrary allocates through the player.
//
// The stream open behaves like FreeType's own: error 1 (Cannot_Open_Resource) when no
// file object results, error 0x51 (Cannot_Open_Stream) for a file of size 0, which is also
// what a missing file gives; a failed open leaves no file open.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYSTEM_H

namespace swf {

class File;

// A new File on the path (also when the open fails; it then has no data).
File* ft_open_host_file(const char* path, const char* mode);
// The file's size, its position kept; 0 for a file without data.
unsigned long ft_get_size_host_file(File* file);
// Closes and frees the file; null is allowed.
void ft_close_host_file(File* file);
// The stream's read callback: a pure seek (count 0) past the size gives 1; a read
// returns the bytes delivered.
unsigned long ft_ansi_stream_io_host_file(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                          unsigned long count);
// The stream's close callback: closes the file, then clears descriptor, size and base.
void ft_ansi_stream_close_host_file(FT_Stream stream);

// Fills a caller's stream record over the host file of the path.
FT_Error openHostFileStream(FT_Stream stream, const char* path);
// A face of the font file at the path. The stream record is the face's: FreeType closes
// it with the face (FT_Done_Face), which frees it.
FT_Error openHostFontFace(FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face);

// The memory record that allocates through the player (process-wide, never freed).
FT_Memory getHostFreeTypeMemory();
// FT_New_Library over that record with the default modules; FT_Done_Library ends it.
FT_Error newHostFreeTypeLibrary(FT_Library* library);

}  // namespace swf
