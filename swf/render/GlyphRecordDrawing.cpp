/*
 * Walks text records with a moving pen and draws each glyph by what it carries: nothing, an
 * outline index, an image or an atlas bitmap. displayGlyphRecords gathers the atlases and filter
 * margins into one GlyphPass, atlasQuad turns a glyph's box into a quad and a texture rectangle,
 * and recordQuad repeats a drawn quad into the optional cache. Quads are built in glyph units, and
 * the factor k in the matrix brings them to the text height. The pen carries over from record to
 * record unless a record sets its own offset.
 */
#include "swf/render/GlyphRecordDrawing.h"

#include <cmath>

#include "swf/core/Character.h"
#include "swf/core/CxForm.h"
#include "swf/core/Matrix.h"
#include "swf/core/PlayerContext.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/FillStyle.h"
#include "swf/render/GlyphProvider.h"
#include "swf/render/LineStyle.h"
#include "swf/render/RenderCache.h"
#include "swf/render/ShapeCharacterDef.h"
#include "swf/render/TextGlyphRecord.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

// The outline of a missing glyph, in glyph units: 448 wide, 688 high above the baseline.
const float kMissingGlyphBox[] = {32, 32, 480, 32, 480, -656, 32, -656, 32, 32};
// The underline lies 60 glyph units below the baseline.
constexpr float kUnderlineY = 60;
// Outline glyphs are in glyph units, which their shapes keep as twips: 20 to a pixel.
constexpr float kShapeUnitsPerPixel = 20;

float snapToPixel(float t, const RenderHandler& handler) {
    const float snapped = std::floor(t * handler.getAlignmentScale() + 0.5f) * handler.getInverseAlignmentScale();
    return std::isfinite(snapped) ? snapped : 0.0f;
}

// What one call draws with: the atlases, the filter of the pass and its margins.
struct GlyphPass {
    // Either atlas may be null. With both null, atlasQuad measures a glyph by its own bitmap.
    glyph_texture_cache* glyphAtlas = nullptr;
    BitmapGlyphTextureCache* bitmapAtlas = nullptr;
    float glyphScale = 1;
    glyph_texture_cache::filter_info filter;
    bool filtered = false;
    // In atlas pixels, so already multiplied by the glyph scale, while the filter's radii are not.
    float marginX = 0;
    float marginY = 0;
};

// The quad and texture rectangle of an atlas glyph (or a glyph's own bitmap); false when
// the glyph has no region.
bool atlasQuad(const Glyph& glyph, bool twipsUnits, const GlyphPass& pass, Rect* quad, Rect* uv) {
    const Rect& box = glyph.m_box;
    // Glyph units per unscaled pixel: at pixel size 16 this is 64, so a region 32 pixels wide
    // spans 2048 units. A size of 0 or less counts as 1 to keep the division defined.
    const float s = 1024.0f / (glyph.m_pixelSize > 0 ? glyph.m_pixelSize : 1);
    float sx;
    float sy;
    float boxWidth = box.m_x_max - box.m_x_min;
    float boxHeight = box.m_y_max - box.m_y_min;
    if (!pass.glyphAtlas && !pass.bitmapAtlas) {
        // The box is in fractions of the glyph's own image here. The bitmap is used unchecked, so
        // callers must rule out a null one first, as displayGlyphRecords does.
        sx = s * static_cast<float>(glyph.m_bitmap->getWidth());
        sy = s * static_cast<float>(glyph.m_bitmap->getHeight());
        *uv = Rect(0, box.m_x_max, 0, box.m_y_max);
    } else {
        Rect region(0, 0, 0, 0);
        BitmapInfo* atlasBitmap = nullptr;
        // Both atlases can exist at once, so the bitmap tells which one holds the glyph, and with
        // it which type m_fontEntity is cast to.
        const bool onGlyphAtlas = pass.glyphAtlas && glyph.m_bitmap.get_ptr() == pass.glyphAtlas->getBitmap();
        if (onGlyphAtlas) {
            // Looked up without the filter even in a filtered pass, because the box is in
            // fractions of the plain region.
            pass.glyphAtlas->get_glyph_region(glyph.m_code, static_cast<face_entity*>(glyph.m_fontEntity),
                                              glyph.m_pixelSize, glyph_texture_cache::filter_info(), region);
            atlasBitmap = pass.glyphAtlas->getBitmap();
        } else if (pass.bitmapAtlas) {
            pass.bitmapAtlas->get_glyph_region(glyph.m_code, static_cast<bitmap_font_entity*>(glyph.m_fontEntity),
                                               glyph.m_pixelSize, region);
            atlasBitmap = pass.bitmapAtlas->getBitmap();
        }
        const float rw = region.m_x_max - region.m_x_min;
        const float rh = region.m_y_max - region.m_y_min;
        // The region began as zeros, and the glyph atlas leaves it so when a glyph cannot be
        // rendered; that case ends here.
        if (!atlasBitmap || rw <= 0 || rh <= 0) return false;
        sx = s * rw;
        sy = s * rh;
        Rect texels;
        if (pass.filtered && onGlyphAtlas) {
            // Starts as the plain region, so a filtered glyph that cannot be rendered falls back
            // to the plain one's corner. The plain size still sets the extent: 32 wide, a box
            // maximum of 0.5 and a margin of 4 give 20 texels.
            Rect filtered = region;
            pass.glyphAtlas->get_glyph_region(glyph.m_code, static_cast<face_entity*>(glyph.m_fontEntity),
                                              glyph.m_pixelSize, pass.filter, filtered);
            texels = Rect(filtered.m_x_min, filtered.m_x_min + rw * box.m_x_max + pass.marginX, filtered.m_y_min,
                          filtered.m_y_min + rh * box.m_y_max + pass.marginY);
            // The margin becomes a fraction of the region so that the quad grows by as many texels
            // as the texture rectangle: 4 on a width of 32 adds 0.125, which sx turns back into 4
            // * s.
            boxWidth += pass.marginX / rw;
            boxHeight += pass.marginY / rh;
        } else {
            texels = Rect(region.m_x_min, region.m_x_min + rw * box.m_x_max, region.m_y_min,
                          region.m_y_min + rh * box.m_y_max);
        }
        const float width = static_cast<float>(atlasBitmap->getWidth());
        const float height = static_cast<float>(atlasBitmap->getHeight());
        if (width <= 0 || height <= 0) return false;
        *uv = Rect(texels.m_x_min / width, texels.m_x_max / width, texels.m_y_min / height, texels.m_y_max / height);
    }
    // Undoes the division of k by 20 that the caller makes for such fonts.
    if (twipsUnits) {
        sx *= 20;
        sy *= 20;
    }
    *quad = Rect(-box.m_x_min * sx, boxWidth * sx, -box.m_y_min * sy, boxHeight * sy);
    return true;
}

void recordQuad(RenderCache* cache, BitmapInfo* bitmap, const Point& origin, float k, const Rect& quad, const Rect& uv,
                Color colour) {
    // The corners are in the text's own space, without the world matrix: the pen position plus the
    // quad scaled by k.
    const vector3df corners[4] = {
        vector3df(origin.m_x + k * quad.m_x_min, origin.m_y + k * quad.m_y_min, 0),
        vector3df(origin.m_x + k * quad.m_x_max, origin.m_y + k * quad.m_y_min, 0),
        vector3df(origin.m_x + k * quad.m_x_min, origin.m_y + k * quad.m_y_max, 0),
        vector3df(origin.m_x + k * quad.m_x_max, origin.m_y + k * quad.m_y_max, 0),
    };
    const vector2df texCoords[4] = {vector2df(uv.m_x_min, uv.m_y_min), vector2df(uv.m_x_max, uv.m_y_min),
                                    vector2df(uv.m_x_min, uv.m_y_max), vector2df(uv.m_x_max, uv.m_y_max)};
    // Two triangles share the edge between corners 1 and 2. They wind in opposite directions,
    // which matters if back faces are ever culled.
    static const uint16_t kIndices[6] = {0, 1, 2, 1, 2, 3};
    cache->record(bitmap, corners, texCoords, colour, 4, kIndices, 6);
}

// The points are x, y pairs and the count is in points, so the ten floats of the missing-glyph box
// go with a count of 5.
void drawLine(RenderHandler* handler, const Matrix& matrix, Color colour, const float* points, int count) {
    handler->setMatrix(matrix);
    // The colour has been through the world colour transform already.
    handler->setCxForm(CxForm::identity);
    handler->lineStyleColor(colour);
    handler->drawLineStrip(points, count);
}

}  // namespace

float getGlyphScale(const Player* player) {
    PlayerContext* context = player ? player->getContext() : nullptr;
    GlyphProvider* provider = context ? context->getGlyphProvider() : nullptr;
    return provider ? provider->getScale() : 1.0f;
}

void displayGlyphRecords(Character* instance, array<TextGlyphRecord>& records, MovieDefinitionSub* movie,
                         const Point& offset, const Color* colorOverride, uint8_t glow, uint8_t blurX, uint8_t blurY,
                         RenderCache* cache) {
    RenderHandler* handler = getRenderHandler();
    if (!handler || !instance) return;
    Player* player = instance->getPlayer();
    PlayerContext* context = player ? player->getContext() : nullptr;

    GlyphPass pass;
    // A provider made without a positive texture size has no atlas, so the result can be null here
    // too.
    if (context && context->getGlyphProvider()) pass.glyphAtlas = context->getGlyphProvider()->getAtlas();
    if (context && context->getBitmapGlyphProvider())
        pass.bitmapAtlas = context->getBitmapGlyphProvider()->getAtlas();
    pass.glyphScale = getGlyphScale(player);
    // A blur wins over a glow when both are given. The margin covers the spread on both sides: a
    // blur of 3 at scale 2 gives 12 texels, within the 14 by which the atlas widens the region.
    if (blurX || blurY) {
        pass.filter = glyph_texture_cache::filter_info(0, blurX, blurY);
        pass.filtered = true;
        pass.marginX = 2.0f * blurX * pass.glyphScale;
        pass.marginY = 2.0f * blurY * pass.glyphScale;
    } else if (glow) {
        pass.filter = glyph_texture_cache::filter_info(glow, 0, 0);
        pass.filtered = true;
        pass.marginX = pass.marginY = 2.0f * glow * pass.glyphScale;
    }

    array<FillStyle> fills;
    // Outline glyphs get a single fill, recoloured for each record, and no line styles.
    fills.resize(1);
    const array<LineStyle> lines;

    Matrix base = instance->getWorldMatrix();
    base.concatenateTranslation(offset.m_x, offset.m_y);
    const bool snap = handler->isAlignToPixel();
    if (snap) {
        // Snapping the origin once lets the glyphs keep their fractional spacing along x; y is
        // snapped again for each glyph.
        base.m02 = snapToPixel(base.m02, *handler);
        base.m12 = snapToPixel(base.m12, *handler);
    }
    const CxForm& cxform = instance->getWorldCxForm();
    Root* root = instance->getRoot();
    const float pixelScale = root ? root->getPixelScale() : 1.0f;

    float x = 0;
    float y = 0;
    for (TextGlyphRecord& record : records) {
        TextStyle& style = record.m_style;
        style.resolveFont(movie);
        Font* font = style.m_font.get_ptr();
        // Skipped before the offsets are read, so such a record neither draws nor moves the pen.
        if (!font && style.m_fontLookup) continue;
        const bool twipsUnits = font && font->isGlyphUnitsInTwips();
        // The atlas holds glyphs enlarged by the glyph scale, while atlasQuad divides by the
        // unscaled size, so the scale is taken out here. At height 16, pixel size 16 and scale 2,
        // an em of 32 texels spans 2048 units and k is 1/128, which draws it 16 high.
        float k = style.m_textHeight / (pass.glyphScale * 1024.0f);
        if (twipsUnits) k /= 20.0f;
        if (style.m_hasXOffset) x = style.m_xOffset;
        if (style.m_hasYOffset) y = style.m_yOffset;
        const Color unshaded = colorOverride ? *colorOverride : style.m_color;
        // A filter pass's colour fills outlines too: a shadow is not drawn in the text's.
        fills[0].m_color = unshaded;
        // For direct draws. Outlines are given cxform separately and the cache gets the unshaded
        // colour, so neither receives a colour that is already transformed.
        const Color colour = cxform.transform(unshaded);

        for (const Glyph& glyph : record.m_glyphs) {
            Matrix matrix = base;
            matrix.concatenateTranslation(x, y);
            if (snap) matrix.m12 = snapToPixel(matrix.m12, *handler);
            // Scaled after the move to the pen, so the pen position itself is not scaled by k.
            matrix.concatenateScale(k);

            // The box and the underline are in units of 1024 to the em, whatever the font's.
            Matrix em = matrix;
            if (twipsUnits) em.concatenateScale(20);
            const float emScale = twipsUnits ? 20 * k : k;
            if (glyph.m_glyphIndex == -1 && !glyph.m_bitmap) {
                drawLine(handler, em, colour, kMissingGlyphBox, 5);
            } else {
                if (style.m_underline && emScale != 0) {
                    // The advance is in text units, so dividing by emScale cancels the matrix's
                    // scale: 6 at an emScale of 0.0125 gives a line of 480 units. A zero text
                    // height is kept out by the test above.
                    const float underline[] = {0, kUnderlineY, glyph.m_advance / emScale, kUnderlineY};
                    drawLine(handler, em, colour, underline, 2);
                }
                if (!glyph.m_bitmap) {
                    ShapeCharacterDef* shape = font && glyph.m_glyphIndex >= 0 ? font->getGlyphByIndex(glyph.m_glyphIndex)
                                                                              : nullptr;
                    if (shape) {
                        Matrix outline = matrix;
                        outline.concatenateScale(kShapeUnitsPerPixel);
                        shape->display(outline, cxform, pixelScale, fills, lines);
                    }
                } else if (glyph.m_kind == Glyph::KIND_IMAGE) {
                    // An image's box holds its size in glyph units, not fractions; the quad stands
                    // on the baseline and reaches up by the box's height.
                    const Rect quad(0, glyph.m_box.m_x_max, -glyph.m_box.m_y_max, 0);
                    const Rect uv(0, 1, 0, 1);
                    handler->drawBitmap(matrix, glyph.m_bitmap.get_ptr(), quad, uv, colour);
                    if (cache) recordQuad(cache, glyph.m_bitmap.get_ptr(), Point(offset.m_x + x, offset.m_y + y), k,
                                          quad, uv, unshaded);
                } else if (glyph.m_box.m_x_max > 0 && glyph.m_box.m_y_max > 0) {
                    Rect quad;
                    Rect uv;
                    // This may render the glyph into the atlas and flush earlier draws, so it has
                    // to come before the quad is drawn.
                    if (atlasQuad(glyph, twipsUnits, pass, &quad, &uv)) {
                        handler->drawBitmap(matrix, glyph.m_bitmap.get_ptr(), quad, uv, colour);
                        if (cache)
                            recordQuad(cache, glyph.m_bitmap.get_ptr(), Point(offset.m_x + x, offset.m_y + y), k,
                                       quad, uv, unshaded);
                    }
                }
            }
            // Applies to missing and undrawn glyphs too, so the rest of the line keeps its place.
            x += glyph.m_advance;
        }
    }
}

}  // namespace swf
