#pragma once
// Bodies of the movie-loading tags, written for tests: the bitmap tags (pixel data given
// uncompressed and zlib-compressed here), the native image tag, exports, imports, symbol
// classes, labels, scenes, file attributes, DoABC and font names. Pass them to
// SwfWriter::addTag with the matching code.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

typedef std::vector<uint8_t> Bytes;
typedef std::vector<std::pair<int, std::string>> IdNames;

// DefineBitsLossless (20) and DefineBitsLossless2 (36). For format 3 `data` is the colour
// table followed by the padded index rows and `tableSize` the number of entries; for
// formats 4 and 5 it is the pixel rows. The data is compressed as one zlib stream.
Bytes losslessBody(int id, int format, int width, int height, const Bytes& data, int tableSize = 0);
// The same without any pixel data: the tag ends after the height.
Bytes losslessHeaderOnly(int id, int format, int width, int height);

// DefineBits (6) and DefineBitsJPEG2 (21): the id, then the JPEG data.
Bytes jpegBody(int id, const Bytes& jpeg);
// DefineBitsJPEG3 (35): the id, the JPEG data's size, the JPEG data, the zlib alpha.
Bytes jpeg3Body(int id, const Bytes& jpeg, const Bytes& alpha);

// The native image (200); compressed data is zlib-compressed here, `declaredLength` is
// the data's length after decompression unless given.
Bytes nativeImageBody(int id, int width, int height, bool compressed, const Bytes& data, int64_t declaredLength = -1);

Bytes exportBody(const IdNames& entries);
Bytes importBody(const std::string& url, const IdNames& entries);
Bytes symbolClassBody(const IdNames& entries);
Bytes frameLabelBody(const std::string& label);
Bytes fileAttributesBody(uint8_t flags);
Bytes doAbcBody(uint32_t flags, const std::string& name, const Bytes& block);
// Scenes (frame offset, name) and labels (frame, label) with encoded counts.
Bytes sceneAndFrameLabelBody(const IdNames& scenes, const IdNames& labels);
Bytes fontNameBody(int fontId, const std::string& name, const std::string& notice);
// A tag that is only a character or font id (with optional filler bytes).
Bytes idBody(int id, int filler = 0);

}  // namespace testsupport
