#pragma once
// Whole JPEG images into image buffers: plain JPEG files and streams, and the three SWF
// variants (DefineBits through a movie's shared tables, DefineBitsJPEG2 with its own
// tables, DefineBitsJPEG3 into an RGBA image whose alpha the tag loader fills). Each
// answers a new image, or null when the data cannot be decoded (logged); an `end` bounds
// the bytes read from the file (-1: none).

namespace swf {

class File;
class ImageRGB;
class ImageRGBA;

namespace jpeg {
class input;
}

ImageRGB* readJpeg(File* in, int end = -1);
// Opens the path with mode "rb" (mapped through the host); null when it cannot be opened.
ImageRGB* readJpeg(const char* path);
// One image through a decoder that already holds the tables; the decoder stays.
ImageRGB* readSwfJpeg2WithTables(jpeg::input* decoder);
ImageRGB* readSwfJpeg2(File* in, int end = -1);
// Alpha 255 everywhere.
ImageRGBA* readSwfJpeg3(File* in, int end = -1);

}  // namespace swf
