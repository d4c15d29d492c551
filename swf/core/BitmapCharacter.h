#pragma once
// A rectangle textured with one of the renderer's bitmaps: the definition behind the
// bitmap tags, the native image tag, bitmaps made by scripts and the bitmap fills of the
// drawing canvas. Hit tests include the edges.

#include <cstdint>

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/Rect.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class BitmapCharacter : public BitmapCharacterDef {
public:
    // Without a bound the bitmap covers (0, width, 0, height) of its own size.
    BitmapCharacter(Player* player, BitmapInfo* bitmap, const Rect* bound);
    ~BitmapCharacter() override;

    bool is(int typeId) const override;
    void getBound(Rect* bound) override;
    bool pointTestLocal(float x, float y) override;
    // The quad through the render handler: the instance's world matrix and colour
    // transform, the bitmap as fill 0 with the identity bitmap matrix, two triangles.
    void display(Character* instance) override;
    BitmapInfo* getBitmapInfo() override;
    // The decoded pixel bytes the bitmap took from its player's budget, given back when the
    // definition goes.
    void holdPixelBytes(int64_t bytes) { m_pixelBytes = bytes; }

private:
    smart_ptr<BitmapInfo> m_bitmap;
    Rect m_bound;
    // (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax)
    float m_quad[8];
    int64_t m_pixelBytes = 0;
};

}  // namespace swf
