#pragma once
// The binary form of the skeletal runtime's skeleton data (magic 0x1986) and texture-atlas
// data (magic 0x1985), little-endian, names as three-hash keys (StringFindKey).
//
// Skeleton: u16 magic, u16 format 0x0100, u32 S, S bytes of zero-terminated strings,
// then u32 offsets (from the string table's start) of the data version and the skeleton
// name, u32 frame rate and u32 armature count with the armature records. Atlas: the same
// head, then the offsets of the atlas name and the image path, u32 region count and
// regions {key, s32 x, y, width, height}. Durations in the file are in frames.
//
// Every count, offset and string index is checked against the data: a truncated or
// inconsistent file gives null with a log line, and so does a skeleton whose bones'
// parents form a cycle, whose frame rate is 0, or whose durations are negative or not
// finite. A data version other than "2.3" is refused with "Nonsupport version!".

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/dbones/SkeletonData.h"
#include "platform/dbones/TextureAtlasData.h"

class CBinDataParser {
public:
    static constexpr uint16_t kSkeletonMagic = 0x1986;
    static constexpr uint16_t kAtlasMagic = 0x1985;
    static constexpr uint16_t kFormatVersion = 0x0100;

    static std::unique_ptr<dbones::SkeletonData> parseSkeletonData(const uint8_t* bytes, size_t size);
    // Region coordinates are divided by scale (a positive finite number), keeping the
    // integer part.
    static std::unique_ptr<dbones::TextureAtlasData> parseTextureAtlasData(const uint8_t* bytes, size_t size,
                                                                           float scale);
};
