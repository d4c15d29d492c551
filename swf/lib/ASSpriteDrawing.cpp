// The movie clip drawing methods over the clip's canvas. Scripts give pixels; the canvas
// keeps twips, so coordinates are multiplied by 20 on the way in.

#include "swf/core/Canvas.h"
#include "swf/core/Color.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/ASValue.h"
#include "swf/lib/ASSprite.h"
#include "swf/lib/NativeArgs.h"
#include "swf/runtime/SpriteInstance.h"

namespace swf {

namespace {

constexpr float kTwipsPerPixel = 20.0f;

// The clip's canvas, made on first use; the clip's bounds and render cache are stale
// from now on.
Canvas* canvasOf(const FunctionCall& call) {
    // Asking the clip for its canvas can create one, so clear() does not come through here. The
    // cache is invalidated before the drawing call, whether or not that call adds anything
    // visible.
    SpriteInstance* sprite = ASSprite::spriteGetPtr(call);
    Canvas* canvas = sprite ? sprite->getCanvas() : nullptr;
    if (canvas) sprite->invalidateRenderCache();
    return canvas;
}

float twips(const FunctionCall& call, int i) { return static_cast<float>(call.arg(i).toNumber()) * kTwipsPerPixel; }

// 0xFF8000 gives red 255, green 128 and blue 0. Bits above the lowest 24 are ignored.
Color fromRgb(int rgb, uint8_t alpha) {
    return Color(static_cast<uint8_t>((rgb >> 16) & 0xff), static_cast<uint8_t>((rgb >> 8) & 0xff),
                 static_cast<uint8_t>(rgb & 0xff), alpha);
}

}  // namespace

void ASSprite::beginFill(const FunctionCall& call) {
    Canvas* canvas = canvasOf(call);
    if (!canvas) return;
    const int rgb = call.nargs >= 1 ? native::integer(call, 0) : 0;
    int alpha = 255;
    if (call.nargs >= 2) {
        const int percent = native::integer(call, 1);
        // The percentage is clamped before it is multiplied, so a huge argument cannot overflow.
        // Multiplying before dividing keeps the integer result: 50 gives 12750 / 100 = 127, while
        // 50 / 100 first would give 0.
        alpha = percent <= 0 ? 0 : (percent < 100 ? percent : 100) * 255 / 100;
    }
    canvas->beginFill(fromRgb(rgb, static_cast<uint8_t>(alpha)));
}

void ASSprite::endFill(const FunctionCall& call) {
    if (Canvas* canvas = canvasOf(call)) canvas->endFill();
}

void ASSprite::lineTo(const FunctionCall& call) {
    // The count is tested before canvasOf, so a call with too few arguments neither creates a
    // canvas nor invalidates the cache.
    if (call.nargs < 2) return;
    if (Canvas* canvas = canvasOf(call)) canvas->lineTo(twips(call, 0), twips(call, 1));
}

void ASSprite::moveTo(const FunctionCall& call) {
    if (call.nargs < 2) return;
    if (Canvas* canvas = canvasOf(call)) canvas->moveTo(twips(call, 0), twips(call, 1));
}

void ASSprite::curveTo(const FunctionCall& call) {
    if (call.nargs < 4) return;
    // The first pair is the control point, the second the end of the curve.
    if (Canvas* canvas = canvasOf(call))
        canvas->curveTo(twips(call, 0), twips(call, 1), twips(call, 2), twips(call, 3));
}

void ASSprite::clear(const FunctionCall& call) {
    if (SpriteInstance* sprite = spriteGetPtr(call)) sprite->clearCanvas();
}

void ASSprite::lineStyle(const FunctionCall& call) {
    Canvas* canvas = canvasOf(call);
    if (!canvas) return;
    if (call.nargs == 0) {
        canvas->setCurrentLine(0);
        canvas->addPath(false);
        return;
    }
    // The range is settled before the cast, because converting NaN or a value outside 16 bits to
    // an integer is undefined in C++. A thickness of 2.9 becomes 2, and 300 becomes 255.
    const double thickness = call.arg(0).toNumber();
    // NaN counts as not positive.
    const uint16_t width = !(thickness > 0) ? 0 : thickness >= 255 ? 255 : static_cast<uint16_t>(thickness);
    int rgb = 0;
    // Single precision holds whole numbers up to 16777216 exactly, so every colour up to 0xFFFFFF
    // survives the narrowing.
    if (call.nargs >= 2) rgb = native::integer(static_cast<float>(native::number(call, 1)));
    int alpha = 255;
    if (call.nargs >= 3) {
        // Unlike beginFill, this keeps the fraction of the percentage: 12.5 gives 31.875 before
        // the conversion to an integer.
        const float percent = static_cast<float>(call.arg(2).toNumber());
        alpha = percent <= 0 ? 0 : percent >= 100 ? 255 : native::integer(percent / 100.0f * 255.0f);
    }
    canvas->setLineStyle(width, fromRgb(rgb, static_cast<uint8_t>(alpha)));
}

}  // namespace swf
