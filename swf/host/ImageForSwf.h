#pragma once
// The engine image that holds a player bitmap's pixels: the bitmap copies its pixels into
// it, and the engine image owns and frees them.

#include "platform/engine/Image.h"

namespace swf {

class ImageForSwf : public engine::Image {
public:
    ImageForSwf() = default;
};

}  // namespace swf
