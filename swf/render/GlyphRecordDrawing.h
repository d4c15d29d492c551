#pragma once
// Draws glyph runs (static text and the laid-out text of edit fields) through the render
// handler: atlas glyphs as textured quads (which the buffered renderer batches), outline
// glyphs as their font shapes, images as bitmaps, missing glyphs as boxes, and underlines
// as lines. A glow or a blur pass draws the glyphs' filtered regions of the glyph atlas.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/Point.h"

namespace swf {

class Character;
class MovieDefinitionSub;
class Player;
class RenderCache;
struct Color;
struct TextGlyphRecord;

// What pixel sizes are multiplied by in the glyph atlas: the device-font provider's scale
// (1 without one).
float getGlyphScale(const Player* player);

// The records in the instance's world space, moved by the offset; colour: the override
// or each record's own, through the instance's world colour transform. With a cache,
// every image and atlas quad is recorded into it too.
void displayGlyphRecords(Character* instance, array<TextGlyphRecord>& records, MovieDefinitionSub* movie,
                         const Point& offset, const Color* colorOverride, uint8_t glow, uint8_t blurX, uint8_t blurY,
                         RenderCache* cache);

}  // namespace swf
