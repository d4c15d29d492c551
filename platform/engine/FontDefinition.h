#pragma once
// How device text is drawn: face name, pixel size, alignment inside its box, the box
// (0 by 0: as large as the text), fill colour, and an optional shadow and stroke.

#include <string>

#include "platform/engine/Geometry.h"

namespace engine {

enum TextAlignment { kTextAlignmentLeft = 0, kTextAlignmentCenter = 1, kTextAlignmentRight = 2 };

enum VerticalTextAlignment {
    kVerticalTextAlignmentTop = 0,
    kVerticalTextAlignmentCenter = 1,
    kVerticalTextAlignmentBottom = 2,
};

struct FontShadow {
    bool enabled = false;
    Size offset;  // x to the right, y upwards
    float blur = 0;
    float opacity = 0;  // 0..1
};

struct FontStroke {
    bool enabled = false;
    Color3B color{0, 0, 0};
    float size = 0;
};

struct FontDefinition {
    std::string fontName;
    int fontSize = 20;
    TextAlignment alignment = kTextAlignmentCenter;
    VerticalTextAlignment vertAlignment = kVerticalTextAlignmentTop;
    Size dimensions;
    Color3B fillColor{255, 255, 255};
    FontShadow shadow;
    FontStroke stroke;
};

}  // namespace engine
