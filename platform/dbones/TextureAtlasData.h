#pragma once
// A texture atlas file's data: its name, the image it cuts, and its regions by name (in
// the image's pixels, divided by the scale the atlas was read with).

#include <string>

#include "Classes/DBonesHash.h"
#include "platform/dbones/Geometry.h"

namespace dbones {

struct TextureAtlasData {
    std::string name;
    std::string imagePath;
    Hash<StringFindKey, Rectangle, StringFindHashFunctor> regions;
};

}  // namespace dbones
