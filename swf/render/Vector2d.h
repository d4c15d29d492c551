#pragma once
// A texture coordinate (u, v) of the render back end's vertex arrays.

namespace swf {

struct vector2df {
    float x = 0;
    float y = 0;

    vector2df() = default;
    vector2df(float ax, float ay) : x(ax), y(ay) {}
};

}  // namespace swf
