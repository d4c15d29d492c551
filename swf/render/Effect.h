#pragma once
// What a display object adds to its drawing besides matrix and colour: a blend mode and a
// list of filters. The records come from the placement tags or from scripts; the render
// back end draws display objects without their filters.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/SmartPtr.h"
#include "swf/runtime/BitmapInfo.h"

namespace swf {

// One filter, copied by value. The parameter block is read according to the kind (the
// SWF filter id); the three blur fields are common to every kind. A new record is all zero.
struct Filter {
    enum Kind { DROP_SHADOW = 0, BLUR = 1, GLOW = 2, COLOR_MATRIX = 6, DISPLACEMENT_MAP = 8 };

    struct Shadow {
        uint8_t color[4];  // blue, green, red, alpha
        float angle;       // radians
        float distance;
        float strength;
        bool inner;
        bool knockout;
        bool compositeSource;
        int flags;
        int passes;
    };
    struct Glow {
        uint8_t color[4];  // blue, green, red, alpha
        float strength;
        bool inner;
        bool knockout;
        bool compositeSource;
        int passes;
    };
    struct ColorMatrix {
        float multipliers[16];  // input channel i into output channel o at i * 4 + o
        float offsets[4];       // divided by 256
    };
    // Set by scripts only; the map bitmap is m_mapBitmap.
    struct DisplacementMap {
        uint16_t componentX;  // channel indices 0-3 (red, green, blue, alpha)
        uint16_t componentY;
        float mapPointX;
        float mapPointY;
        float scaleX;
        float scaleY;
        float mapScaleX;
        float mapScaleY;
    };

    int m_kind = 0;
    union {
        Shadow m_shadow;
        Glow m_glow;
        ColorMatrix m_colorMatrix;
        DisplacementMap m_displacement;
    };
    float m_blurX = 0;
    float m_blurY = 0;
    int m_blurPasses = 0;
    // The displacement map's bitmap, held so that a copied effect never points at a freed
    // one; null for the other kinds.
    smart_ptr<BitmapInfo> m_mapBitmap;

    Filter() : m_colorMatrix() {}
};

struct Effect {
    // 0: normal.
    int m_blendMode = 0;
    array<Filter> m_filters;

    // Blend mode 0 and no filters; shared by every display object that has no effect of
    // its own.
    static const Effect identity;
};

}  // namespace swf
