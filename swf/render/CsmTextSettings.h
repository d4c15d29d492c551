#pragma once
// The anti-aliasing settings of a text definition (the CSMTextSettings record): whether
// the advanced renderer is asked for, its grid fitting, thickness and sharpness. The
// display of edit text snaps glyphs to pixels when grid fitting is set.

namespace swf {

class Stream;

struct CsmTextSettings {
    bool m_useFlashType = false;
    // 0 none, 1 pixel, 2 subpixel (3 bits as read).
    int m_gridFit = 0;
    float m_thickness = 0;
    float m_sharpness = 0;

    // The record after the text id: a 2-bit renderer field, the 3-bit grid fit, 3
    // reserved bits, thickness and sharpness in 16.16, one reserved byte.
    void read(Stream* in);
};

}  // namespace swf
