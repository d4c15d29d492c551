// Drawing an edit field: the border with its background, the glyph passes of its filters
// (a blur pass replaces the plain one), the caret, the replay of the recorded glyph
// quads of a read-only field whose text did not change, and the text buffering of the
// root. Also the preloading of the field's glyphs into the atlases.

#include <algorithm>
#include <cmath>

#include "swf/core/CxForm.h"
#include "swf/core/Matrix.h"
#include "swf/core/PlayerContext.h"
#include "swf/core/Timer.h"
#include "swf/render/BitmapGlyphProvider.h"
#include "swf/render/EditTextCharacterDef.h"
#include "swf/render/GlyphProvider.h"
#include "swf/render/GlyphRecordDrawing.h"
#include "swf/runtime/EditTextCharacter.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"
#include "swf/runtime/Root.h"

namespace swf {

namespace {

// The glyph records are drawn from two pixels inside the field bounds.
constexpr float kTextInset = 2;
// The caret is shown while this bit of the millisecond clock is set.
constexpr int64_t kCaretBlinkBit = 512;
// Glyphs snap to pixels only while the matrix has no shear beyond this.
constexpr float kMaxSnapShear = 0.001f;

uint8_t filterByte(float value) {
    // The negated test also catches NaN, whose cast to an integer would be undefined.
    if (!(value > 0)) return 0;
    return value >= 255 ? 255 : static_cast<uint8_t>(value);
}

// The filter's bytes start with blue, so they are swapped here. Alpha is passed apart because a
// glow scales its own by the strength.
Color filterColor(const uint8_t bgra[4], int alpha) {
    return Color(bgra[2], bgra[1], bgra[0], static_cast<uint8_t>(alpha));
}

}  // namespace

void EditTextCharacter::displayPass(const Point& offset, const Color* colorOverride, uint8_t glow, uint8_t blurX,
                                    uint8_t blurY, RenderCache* cache) {
    displayGlyphRecords(this, m_records, m_def ? m_def->getMovie() : nullptr, offset, colorOverride, glow, blurX,
                        blurY, cache);
}

void EditTextCharacter::display() {
    if (!isVisible()) return;
    RenderHandler* handler = getRenderHandler();
    Root* root = getRoot();
    // While the root buffers text, the field is queued and drawn by a later call made during the
    // flush. A hidden field has returned above and is not queued.
    if (root && root->isTextBufferingEnabled() && !root->isFlushingText()) {
        if (handler && handler->getRenderCache()) handler->getRenderCache()->recordBufferedText(this);
        root->deferText(this);
        // The answer is kept in a member because it outlives this call: the flushing call pushes
        // the transform by it and clears it after the pop.
        m_hasTransform = handler && handler->getTransformStack().getCompositeTransform(m_transform) != nullptr;
        return;
    }
    if (!handler) return;

    // Staleness is asked for before updateMatrices() brings the stored matrices up to date; a
    // change is passed on to the glyph cache, whose validity decides about the replay below.
    if (isWorldMatrixStale()) m_glyphCache.setMatrixDirty(true);
    if (isWorldCxFormStale()) m_glyphCache.setColorDirty(true);
    updateMatrices();
    const Matrix& world = getStoredWorldMatrix();
    Player* player = getPlayer();
    // The text bounds are tested in world space. The test stands before pushTransform(), so the
    // early return leaves nothing on the handler's transform stack.
    if (player && player->isCullingEnabled()) {
        Rect onScreen = m_textBounds;
        world.transform(&onScreen);
        if (!handler->isVisible(onScreen)) return;
    }
    if (m_hasTransform) handler->pushTransform(m_transform, this);

    if (m_def && m_def->hasBorder()) {
        const Rect& b = m_fieldBounds;
        // The strip's corners go in zigzag (top left, top right, bottom left, bottom right) to
        // make two triangles, while the outline goes round the field and repeats its first point
        // to close.
        const float corners[] = {b.m_x_min, b.m_y_min, b.m_x_max, b.m_y_min, b.m_x_min, b.m_y_max, b.m_x_max, b.m_y_max};
        const float outline[] = {b.m_x_min, b.m_y_min, b.m_x_max, b.m_y_min, b.m_x_max,
                                 b.m_y_max, b.m_x_min, b.m_y_max, b.m_x_min, b.m_y_min};
        handler->setMatrix(world);
        handler->setCxForm(getStoredWorldCxForm());
        handler->fillStyleColor(0, m_backgroundColor);
        handler->drawMeshStrip(corners, 4);
        handler->lineStyleColor(Color(0, 0, 0, 255));
        handler->lineStyleWidth(0);
        handler->drawLineStrip(outline, 5);
    }

    // The handler's setting is shared with whatever is drawn next, so it is saved here and put
    // back at the end.
    const bool alignBefore = handler->isAlignToPixel();
    const bool gridFit = m_def && m_def->getCsmTextSettings().m_gridFit != 0;
    handler->setAlignToPixel(gridFit && std::fabs(world.m01) < kMaxSnapShear && std::fabs(world.m10) < kMaxSnapShear);

    RenderCache* cache = nullptr;
    bool replayed = false;
    if (player && player->isRenderCachingEnabled()) {
        // A replay needs three things: no new layout since the last recording, a read-only field
        // and a cache that is still valid. Otherwise the cache is emptied and handed to the passes
        // below, which record into it as they draw.
        if (!m_laidOut && m_readOnly && m_glyphCache.isValid(this)) {
            handler->draw(&m_glyphCache, this);
            replayed = true;
        } else {
            m_glyphCache.clear();
            cache = &m_glyphCache;
        }
    }

    if (!replayed) {
        Point offset(0, 0);
        // Bounds that start at -2 need no offset, as -2 + 2 is 0; bounds that start at 10 give 12.
        if (m_fieldBounds.m_x_min != -kTextInset || m_fieldBounds.m_y_min != -kTextInset)
            offset = Point(m_fieldBounds.m_x_min + kTextInset, m_fieldBounds.m_y_min + kTextInset);
        bool blurred = false;
        const array<Filter>& filters = getEffect().m_filters;
        // Filters are drawn from the last to the first and the plain text after them, so that it
        // lies on top of its glows and shadows.
        for (int i = filters.size() - 1; i >= 0; --i) {
            const Filter& filter = filters[i];
            const uint8_t blurX = filterByte(filter.m_blurX);
            const uint8_t blurY = filterByte(filter.m_blurY);
            if (filter.m_kind == Filter::GLOW) {
                // Alpha 200 with strength 5 gives 100; alpha 255 with strength 20 gives 510, which
                // is capped at 255 below. A result of zero, or NaN, skips the pass.
                const float strength = filter.m_glow.color[3] * filter.m_glow.strength / 10.0f;
                if (!(strength > 0)) continue;
                const Color colour = filterColor(filter.m_glow.color, strength > 254 ? 255 : static_cast<int>(strength));
                const Point moved(offset.m_x - static_cast<int>(filter.m_blurX),
                                  offset.m_y - static_cast<int>(filter.m_blurY));
                // A glow has one radius, the larger of the two blurs, in the glow argument.
                // preloadGlyphCodes() builds its filter key the same way, and the two must agree
                // for the preloaded glyphs to be of use.
                displayPass(moved, &colour, std::max(blurX, blurY), 0, 0, cache);
            } else if (filter.m_kind == Filter::DROP_SHADOW) {
                const Filter::Shadow& shadow = filter.m_shadow;
                const Color colour = filterColor(shadow.color, shadow.color[3]);
                // The angle is in radians. Distance 4 at angle 0 with a blur of 3 moves the shadow
                // by 4 - 3 = 1 to the right and 3 up.
                const Point moved(
                    offset.m_x + shadow.distance * std::cos(shadow.angle) - static_cast<int>(filter.m_blurX),
                    offset.m_y + shadow.distance * std::sin(shadow.angle) - static_cast<int>(filter.m_blurY));
                // A shadow puts its blur in the two blur arguments and leaves the glow at 0, the
                // reverse of the glow pass.
                displayPass(moved, &colour, 0, blurX, blurY, cache);
            } else if (filter.m_kind == Filter::BLUR && (blurX || blurY)) {
                const Point moved(offset.m_x - static_cast<int>(filter.m_blurX),
                                  offset.m_y - static_cast<int>(filter.m_blurY));
                displayPass(moved, nullptr, 0, blurX, blurY, cache);
                // A blur below 1 on both axes becomes 0 in filterByte() and does not get here, so
                // the plain pass still draws the text.
                blurred = true;
            }
        }
        if (m_records.size() > 0 && !blurred) displayPass(offset, nullptr, 0, 0, 0, cache);
    }
    if (cache) {
        // The recording now matches the layout, so the next display() may replay it until
        // formatText() sets m_laidOut again.
        m_glyphCache.setDirty(false);
        m_laidOut = false;
    }

    // The caret is drawn outside the recording, so it can blink over replayed glyphs: 512 ms
    // shown, 512 ms hidden.
    if (m_focus && (timer::getTicks() & kCaretBlinkBit)) showCursor();
    handler->setAlignToPixel(alignBefore);
    // Undoes the push made above in this call; the flag is cleared so that a later display() does
    // not push by an old answer.
    if (m_hasTransform) {
        handler->popTransform();
        m_hasTransform = false;
    }
    if (hasDisplayCallback()) doDisplayCallback();
}

void EditTextCharacter::showCursor() {
    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    // The caret runs down from its top at m_caretY; a font size of 12 makes it 22 long.
    const float line[] = {m_caretX, m_caretY, m_caretX, m_caretY + m_fontSize + 10};
    handler->setMatrix(getWorldMatrix());
    handler->setCxForm(getWorldCxForm());
    handler->lineStyleColor(m_textColor);
    handler->lineStyleWidth(2);
    handler->drawLineStrip(line, 2);
}

void EditTextCharacter::preloadGlyphs() {
    const array<Filter>& filters = getEffect().m_filters;
    // The same glyphs are loaded once for the look of each filter and then once plain, as
    // display() may need both.
    for (const Filter& filter : filters) preloadGlyphs(&filter);
    preloadGlyphs(nullptr);
}

void EditTextCharacter::preloadGlyphs(const Filter* filter) {
    Player* player = getPlayer();
    PlayerContext* context = player ? player->getContext() : nullptr;
    if (!context) return;
    array<uint16_t> codes;
    for (const TextGlyphRecord& record : m_records) {
        Font* font = record.m_style.m_font.get_ptr();
        // Records made by appendImage() have no font and hold no character codes to load.
        if (!font) continue;
        codes.resize(0);
        for (const Glyph& glyph : record.m_glyphs) codes.push_back(glyph.m_code);
        preloadGlyphCodes(context, codes.data(), codes.size(), font, static_cast<int>(record.m_style.m_textHeight),
                          filter);
    }
}

// Returns the count it was given, also when it could load nothing; it does not tell how many
// glyphs were found.
int EditTextCharacter::preloadGlyphCodes(PlayerContext* context, const uint16_t* codes, int count, Font* font,
                                         int size, const Filter* filter) {
    if (!context || !codes || !font) return count;
    glyph_texture_cache* glyphAtlas = context->getGlyphProvider() ? context->getGlyphProvider()->getAtlas() : nullptr;
    BitmapGlyphTextureCache* bitmapAtlas =
        context->getBitmapGlyphProvider() ? context->getBitmapGlyphProvider()->getAtlas() : nullptr;
    // Stays at its default for the plain glyphs and for filters of other kinds.
    glyph_texture_cache::filter_info info;
    if (filter) {
        const uint8_t blurX = filterByte(filter->m_blurX);
        const uint8_t blurY = filterByte(filter->m_blurY);
        if (filter->m_kind == Filter::GLOW)
            info = glyph_texture_cache::filter_info(std::max(blurX, blurY), 0, 0);
        else if (filter->m_kind == Filter::DROP_SHADOW || filter->m_kind == Filter::BLUR)
            info = glyph_texture_cache::filter_info(0, blurX, blurY);
    }
    for (int i = 0; i < count; ++i) {
        Glyph glyph;
        if (!font->getGlyph(&glyph, codes[i], size) || !glyph.m_bitmap) continue;
        Rect region;
        // The bitmap a glyph points to tells which atlas it belongs to, and so which type
        // m_fontEntity may be cast to. The region is not used: the call is made for what it does
        // to the atlas. Filter settings are passed to the second atlas alone.
        if (bitmapAtlas && glyph.m_bitmap.get_ptr() == bitmapAtlas->getBitmap()) {
            bitmapAtlas->get_glyph_region(codes[i], static_cast<bitmap_font_entity*>(glyph.m_fontEntity), size,
                                          region);
        } else if (glyphAtlas && glyph.m_bitmap.get_ptr() == glyphAtlas->getBitmap()) {
            glyphAtlas->get_glyph_region(codes[i], static_cast<face_entity*>(glyph.m_fontEntity), size, info, region);
        }
    }
    return count;
}

}  // namespace swf
