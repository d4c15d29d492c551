#pragma once
// Pixels a bitmap decodes only when it first needs them, so that a bitmap that is never
// drawn keeps what its tag gave and no decoded copy. The lossless bitmap tags hand the back
// end one of these in place of an image.

#include "swf/core/RefCounted.h"

namespace swf {

class ImageBase;

class PixelSource : public RefCounted {
public:
    // A new RGB or RGBA image as the bitmap's kind says (the caller deletes it), or null
    // when the pixels cannot be had.
    virtual ImageBase* decode() const = 0;
};

}  // namespace swf
