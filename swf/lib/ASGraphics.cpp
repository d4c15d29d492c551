/*
 * Gives scripts a drawing interface over a canvas shown by a generic character. Each drawing
 * method checks its this object, converts the script numbers to canvas units, forwards to the
 * canvas and then calls changed(), so that the shape's bounds and cached rendering follow the new
 * content. Missing, non-finite or oversized numbers are replaced or limited before any narrowing
 * conversion.
 */
#include "swf/lib/ASGraphics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "swf/core/Canvas.h"
#include "swf/core/Color.h"
#include "swf/core/Finite.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/Player.h"
#include "swf/vm/ASCppFunction.h"

namespace swf {

namespace {

// Scripts give coordinates in pixels while the canvas takes twips: 5 pixels become 100.
constexpr float kTwipsPerPixel = 20.0f;

ASGraphics* thisGraphics(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_GRAPHICS)) return nullptr;
    return static_cast<ASGraphics*>(call.thisPtr);
}

// NaN and both infinities become 0. Use clampable() instead where an infinity should reach a
// limit.
double number(const ASValue& value) {
    const double n = value.toNumber();
    return std::isfinite(n) ? n : 0.0;
}

// A number that is clamped next: only NaN gives 0, an infinity reaches the nearer limit.
double clampable(const ASValue& value) {
    const double n = value.toNumber();
    return n == n ? n : 0.0;
}

// Within the range of floats.
float toFloat(double value) { return static_cast<float>(std::min(double(FLT_MAX), std::max(-double(FLT_MAX), value))); }

// The product is formed in double and limited afterwards, because a finite script number may
// exceed the float range.
float twips(const ASValue& value) { return toFloat(number(value) * kTwipsPerPixel); }

// 0 .. 1 as 0 .. 255, truncated.
uint8_t alphaByte(const ASValue& value) {
    // 0.5 gives 127.5 and is stored as 127; 2 or an infinity gives 255, and a negative value gives
    // 0.
    return static_cast<uint8_t>(std::min(1.0, std::max(0.0, clampable(value))) * 255.0);
}

// The color is packed as 0xRRGGBB. The casts keep the low eight bits of each shift, so 0xFF8000
// gives 255, 128, 0 and anything above bit 23 is ignored.
Color rgb(int color, uint8_t alpha) {
    return Color(static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color),
                 alpha);
}

}  // namespace

ASGraphics::ASGraphics(Player* player, Character* owner) : ASObject(player), m_canvas(new Canvas(player)) {
    // Without a player there is no shape, which is why the other methods test m_shape before using
    // it.
    if (player) m_shape = player->createGenericCharacter(m_canvas.get_ptr(), owner, -1);
    struct Method {
        const char* name;
        NativeFunction native;
    };
    static const Method kMethods[] = {
        {"beginFill", &beginFill}, {"endFill", &endFill},     {"clear", &clear},         {"moveTo", &moveTo},
        {"lineTo", &lineTo},       {"curveTo", &curveTo},     {"lineStyle", &lineStyle}, {"drawRect", &drawRect},
    };
    // The methods are installed on every instance as built-in members.
    for (const Method& method : kMethods) builtinMember(StringI(method.name), nativeFunctionValue(player, method.native));
}

ASGraphics::~ASGraphics() {
    m_shape = nullptr;
    m_canvas = nullptr;
}

bool ASGraphics::is(int typeId) const { return typeId == AS_GRAPHICS || ASObject::is(typeId); }

// The base class knows nothing of m_shape, so the epoch has to be passed on to it here;
// thisAlive() does the same for marking.
void ASGraphics::clearRefs(int epoch) {
    ASObject::clearRefs(epoch);
    if (m_shape) m_shape->clearRefs(epoch);
}

void ASGraphics::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    if (m_shape) m_shape->thisAlive();
    endMark();
}

// Must follow every change to the canvas. Otherwise the shape would keep the bounds and cached
// rendering of its earlier content.
void ASGraphics::changed() {
    if (!m_shape) return;
    m_shape->refreshLocalBound();
    m_shape->invalidateRenderCache();
}

void ASGraphics::beginFill(const FunctionCall& call) {
    ASGraphics* graphics = thisGraphics(call);
    if (!graphics) return;
    // With no arguments the fill is opaque black; a color alone is opaque too.
    const int color = call.nargs > 0 ? truncate_to_int(number(call.arg(0))) : 0;
    const uint8_t alpha = call.nargs > 1 ? alphaByte(call.arg(1)) : 255;
    graphics->m_canvas->beginFill(rgb(color, alpha));
    graphics->changed();
}

void ASGraphics::endFill(const FunctionCall& call) {
    ASGraphics* graphics = thisGraphics(call);
    if (!graphics) return;
    graphics->m_canvas->endFill();
    graphics->changed();
}

void ASGraphics::clear(const FunctionCall& call) {
    ASGraphics* graphics = thisGraphics(call);
    if (!graphics) return;
    graphics->m_canvas->clear();
    graphics->changed();
}

void ASGraphics::moveTo(const FunctionCall& call) {
    ASGraphics* graphics = thisGraphics(call);
    // An incomplete coordinate pair is ignored altogether: the canvas keeps its position and
    // nothing is invalidated.
    if (!graphics || call.nargs < 2) return;
    graphics->m_canvas->moveTo(twips(call.arg(0)), twips(call.arg(1)));
    graphics->changed();
}

void ASGraphics::lineTo(const FunctionCall& call) {
    ASGraphics* graphics = thisGraphics(call);
    if (!graphics || call.nargs < 2) return;
    graphics->m_canvas->lineTo(twips(call.arg(0)), twips(call.arg(1)));
    graphics->changed();
}

void ASGraphics::curveTo(const FunctionCall& call) {
    ASGraphics* graphics = thisGraphics(call);
    // A curve needs both of its points, so fewer than four arguments draw nothing.
    if (!graphics || call.nargs < 4) return;
    graphics->m_canvas->curveTo(twips(call.arg(0)), twips(call.arg(1)), twips(call.arg(2)), twips(call.arg(3)));
    graphics->changed();
}

void ASGraphics::lineStyle(const FunctionCall& call) {
    ASGraphics* graphics = thisGraphics(call);
    if (!graphics) return;
    Canvas* canvas = graphics->m_canvas.get_ptr();
    if (call.nargs == 0) {
        canvas->setCurrentLine(0);
        canvas->addPath(false);
        graphics->changed();
        return;
    }
    const float thickness = toFloat(clampable(call.arg(0)));
    // Limited before the cast, as an out-of-range float has no defined integer value. 300 becomes
    // 255, -3 becomes 0 and 2.9 becomes 2.
    const uint16_t width = static_cast<uint16_t>(std::min(255.0f, std::max(0.0f, thickness)));
    Color color(0, 0, 0, 255);
    if (call.nargs > 1) {
        // The detour through float loses nothing for 24-bit colors, since a float holds every
        // integer up to 16777216 exactly.
        const int value = truncate_to_int(toFloat(number(call.arg(1))));
        color = rgb(value, call.nargs > 2 ? alphaByte(call.arg(2)) : 255);
    }
    canvas->setLineStyle(width, color);
    graphics->changed();
}

void ASGraphics::drawRect(const FunctionCall& call) {
    ASGraphics* graphics = thisGraphics(call);
    if (!graphics) return;
    if (call.nargs >= 4) {
        const float x1 = twips(call.arg(0));
        const float y1 = twips(call.arg(1));
        const float x2 = twips(call.arg(2));
        const float y2 = twips(call.arg(3));
        Canvas* canvas = graphics->m_canvas.get_ptr();
        canvas->moveTo(x1, y1);
        canvas->lineTo(x2, y1);
        canvas->lineTo(x2, y2);
        canvas->lineTo(x1, y2);
        // Returns to the starting corner, so the outline is closed without help from endFill().
        canvas->lineTo(x1, y1);
    }
    graphics->changed();
}

}  // namespace swf
