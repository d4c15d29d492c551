#pragma once
// A texture atlas as the factories use it: a name and regions by name.

#include <string>

#include "Classes/StringFindKey.h"
#include "platform/dbones/Geometry.h"
#include "platform/dbones/Object.h"

namespace dbones {

class ITextureAtlas : public Object {
public:
    virtual const std::string& getName() const = 0;
    // The region of a sub-texture; an empty rectangle for a name the atlas lacks.
    virtual Rectangle getRegion(const StringFindKey& name) const = 0;
    virtual bool hasRegion(const StringFindKey& name) const = 0;
};

}  // namespace dbones
