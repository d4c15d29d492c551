/*
 * Lays out UTF-8 text as lines of glyphs and either reports the picture's size or draws it as RGBA
 * pixels. Both public calls take the mutex, open the faces and run the same layout, so a rendered
 * picture has the size that was measured. Rendering fills one-byte coverage masks for the letters
 * and the stroke, derives the shadow from both, blends the three in premultiplied floats and
 * divides the alpha out last. The helpers share the faces and the metric and glyph caches, so they
 * must run with the mutex held and after openFaces.
 */
#include "platform/engine/FreeTypeText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Utf.h"

namespace engine {

namespace {

// The faces, each opened on first use and again when its setting names another file,
// and what was learnt of them: the line metrics per pixel size and each character's face,
// glyph and advance per size (measuring is done over and over while text is broken into
// lines). FreeType objects are not thread-safe: every use holds the mutex.
std::mutex s_mutex;
// Made once and then kept; a failed start leaves it null, so the next call tries again.
FT_Library s_library = nullptr;

struct OpenFace {
    FT_Face face = nullptr;
    // Beside a null face this names a file that did not open, which stops a new attempt on every
    // call.
    std::string path;
    // FreeType holds one current size per face; this mirrors it, and 0 after opening forces the
    // first setting.
    int pixels = 0;  // the size set last
};
OpenFace s_faces[2];  // the system face, the fallback face

struct LineMetrics {
    int lineHeight, ascender;
};
struct CachedGlyph {
    int face;  // into s_faces
    FT_UInt index;
    // 64 units make a pixel: 96 is 1.5 pixels.
    long advance;  // 26.6
};
constexpr size_t kMaxCachedGlyphs = 65536;
// Each entry is the maximum over the open faces, so it is stale as soon as either face changes.
std::unordered_map<int, LineMetrics> s_metrics;
std::unordered_map<uint64_t, CachedGlyph> s_glyphs;

// Makes the slot hold the face of path and tells whether it does. Both caches are emptied on a
// change, since their metrics and glyph indices belong to the old file.
bool openFace(OpenFace& slot, const std::string& path) {
    if (slot.face && path == slot.path) return true;
    if (!slot.face && path == slot.path) return false;  // it did not open before
    s_metrics.clear();
    s_glyphs.clear();
    if (slot.face) FT_Done_Face(slot.face);
    slot = OpenFace();
    slot.path = path;
    // An emptied setting closes the old face without logging an error.
    if (path.empty()) return false;
    if (FT_New_Face(s_library, path.c_str(), 0, &slot.face) != 0) {
        slot.face = nullptr;
        printLog("FreeTypeText: cannot open the font face %s", path.c_str());
        return false;
    }
    return true;
}

// How many faces open: 0 when the system face does not, 2 with the fallback face.
int openFaces() {
    if (!s_library && FT_Init_FreeType(&s_library) != 0) {
        s_library = nullptr;
        printLog("FreeTypeText: FreeType does not start");
        return 0;
    }
    if (!openFace(s_faces[0], Platform::systemFontPath())) return 0;
    // The count also bounds the loops over s_faces: with 1, only slot 0 has a face to touch.
    return openFace(s_faces[1], Platform::fallbackFontPath()) ? 2 : 1;
}

// Must precede any call that depends on the face's size, because texts of different sizes share
// the face. On failure the recorded size stays as it was.
bool setPixels(OpenFace& slot, int pixels) {
    if (slot.pixels == pixels) return true;
    if (FT_Set_Pixel_Sizes(slot.face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
    slot.pixels = pixels;
    return true;
}

// Rounds 26.6 up to whole pixels: 64 gives 127 >> 6 = 1, 65 gives 128 >> 6 = 2.
int ceil26(long v) { return static_cast<int>((v + 63) >> 6); }

// The largest line height and ascender of the faces at that size.
bool lineMetrics(int faces, int pixels, LineMetrics& out) {
    auto it = s_metrics.find(pixels);
    if (it != s_metrics.end()) {
        out = it->second;
        return true;
    }
    out = LineMetrics{0, 0};
    // Taking the maximum keeps the line spacing the same whether or not a line uses the fallback
    // face.
    for (int i = 0; i < faces; ++i) {
        if (!setPixels(s_faces[i], pixels)) return false;
        const FT_Size_Metrics& metrics = s_faces[i].face->size->metrics;
        out.lineHeight = std::max(out.lineHeight, ceil26(metrics.height));
        out.ascender = std::max(out.ascender, ceil26(metrics.ascender));
    }
    // Stored only once every face took the size, so a failure is not remembered.
    s_metrics[pixels] = out;
    return true;
}

// The glyph of c from the first face that has it (the system face's "missing" glyph when
// none has), with its advance at that size.
CachedGlyph glyphOf(int faces, char32_t c, int pixels) {
    // Size in the upper half, character in the lower: "A" at 20 pixels is 20 * 2^32 + 65.
    uint64_t key = (static_cast<uint64_t>(pixels) << 32) | c;
    auto it = s_glyphs.find(key);
    if (it != s_glyphs.end()) return it->second;
    // Index 0 of the system face is what remains when no face has the character.
    CachedGlyph glyph{0, 0, 0};
    for (int i = 0; i < faces; ++i)
        if (FT_UInt index = FT_Get_Char_Index(s_faces[i].face, c)) {
            glyph = CachedGlyph{i, index, 0};
            break;
        }
    // The scaled advance comes in 16.16, and the shift by 10 makes it 26.6: 12.5 pixels are
    // 819200, which becomes 800. If the size or the advance cannot be had, it stays 0 and the next
    // glyph lands on the same spot.
    FT_Fixed advance = 0;
    if (setPixels(s_faces[glyph.face], pixels) &&
        FT_Get_Advance(s_faces[glyph.face].face, glyph.index, FT_LOAD_DEFAULT, &advance) == 0)
        glyph.advance = advance >> 10;
    // Glyphs are handed out by value, so emptying the whole map here cannot upset a layout in
    // progress.
    if (s_glyphs.size() >= kMaxCachedGlyphs) s_glyphs.clear();
    s_glyphs[key] = glyph;
    return glyph;
}

// The kerning between two glyphs of one face, in 26.6 at that size.
long kerningOf(const CachedGlyph& left, const CachedGlyph& right, int pixels) {
    FT_Face face = s_faces[right.face].face;
    // Index 0 also stands for "no previous glyph", which is how a line's first glyph gets no
    // kerning.
    if (left.face != right.face || !left.index || !right.index || !FT_HAS_KERNING(face)) return 0;
    FT_Vector delta;
    // Unscaled values are in font units, so the face's current size does not matter here.
    if (FT_Get_Kerning(face, left.index, right.index, FT_KERNING_UNSCALED, &delta) != 0) return 0;
    // With 1000 units per em, -100 units at 20 pixels give -100 * 20 * 64 / 1000 = -128, two
    // pixels to the left. The lower bound of 1 avoids a division by zero.
    return static_cast<long>(delta.x) * pixels * 64 / std::max<long>(face->units_per_EM, 1);
}

struct PlacedGlyph {
    int face;
    FT_UInt index;
    long x;  // 26.6, from the line's start
};

struct TextLine {
    std::vector<PlacedGlyph> glyphs;
    // Where the pen ends, rounded up to pixels. It comes from advances, not ink, so a slanting
    // glyph may reach past it.
    int width = 0;
};

// Where the lines go inside the picture.
struct TextLayout {
    // Never empty after a layout; a trailing "\n" leaves an empty last line that still counts in
    // the height.
    std::vector<TextLine> lines;
    int lineHeight = 0, ascender = 0;
    int textWidth = 0, textHeight = 0;
    int stroke = 0;  // padding on every side
    int shadowX = 0, shadowY = 0;  // picture pixels, y downwards
    int width = 0, height = 0;
};

// Appends the characters to out, going through UTF-16 and joining surrogate pairs. A surrogate
// without its partner is passed on as it is.
bool toCodePoints(const std::string& utf8, std::vector<char32_t>& out) {
    std::u16string units;
    if (!utf8ToUtf16(utf8, units)) return false;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return true;
}

// A setting as a number of pixels within [lo, hi]; what is not a finite number is 0.
float bounded(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// Expects a fresh layout, because lines are appended and the sizes only grow from 0. After false
// the layout may be half filled and must not be used.
bool layoutText(int faces, const std::string& utf8, const FontDefinition& def, TextLayout& layout) {
    int pixels = def.fontSize;
    if (faces == 0 || utf8.empty() || pixels < 1 || pixels > FreeTypeText::kMaxFontPixels) return false;
    std::vector<char32_t> text;
    if (!toCodePoints(utf8, text)) return false;
    LineMetrics metrics;
    if (!lineMetrics(faces, pixels, metrics)) return false;
    layout.lineHeight = metrics.lineHeight;
    layout.ascender = metrics.ascender;

    layout.lines.emplace_back();
    long pen = 0;
    CachedGlyph previous{0, 0, 0};
    for (char32_t c : text) {
        TextLine& line = layout.lines.back();
        if (c == U'\n') {
            // The width is stored before the new line is added, since growing the vector can leave
            // this reference dangling.
            line.width = ceil26(pen);
            layout.lines.emplace_back();
            pen = 0;
            previous = CachedGlyph{0, 0, 0};
            continue;
        }
        CachedGlyph glyph = glyphOf(faces, c, pixels);
        // Kerning shifts the pen before the glyph is placed, so it moves this glyph and all that
        // follow on the line.
        pen += kerningOf(previous, glyph, pixels);
        line.glyphs.push_back(PlacedGlyph{glyph.face, glyph.index, pen});
        pen += glyph.advance;
        previous = glyph;
    }
    // No "\n" closes the last line, so its width is set here.
    layout.lines.back().width = ceil26(pen);

    for (const TextLine& line : layout.lines) layout.textWidth = std::max(layout.textWidth, line.width);
    layout.textHeight = layout.lineHeight * static_cast<int>(layout.lines.size());
    // The stroke is centred on the outline and only its outer half needs room: size 3 pads
    // ceil(1.5) = 2 pixels.
    if (def.stroke.enabled) layout.stroke = static_cast<int>(std::ceil(bounded(def.stroke.size, 0, 256) / 2));
    if (def.shadow.enabled) {
        layout.shadowX = static_cast<int>(std::lround(bounded(def.shadow.offset.width, -256, 256)));
        layout.shadowY = -static_cast<int>(std::lround(bounded(def.shadow.offset.height, -256, 256)));
    }
    // The shadow sticks out on one side per axis: text 100 wide with stroke 2 and shadowX -4 needs
    // 100 + 4 + 4 = 108.
    layout.width = layout.textWidth + 2 * layout.stroke + std::abs(layout.shadowX);
    layout.height = layout.textHeight + 2 * layout.stroke + std::abs(layout.shadowY);
    // Each side of the box counts on its own; one that is 0 or not finite keeps the natural size.
    // The upper bound keeps the conversion to int in range.
    float boxWidth = bounded(def.dimensions.width, 0, 1e6f), boxHeight = bounded(def.dimensions.height, 0, 1e6f);
    if (boxWidth > 0) layout.width = static_cast<int>(std::ceil(boxWidth));
    if (boxHeight > 0) layout.height = static_cast<int>(std::ceil(boxHeight));
    // Checked before render allocates its masks, whose memory grows with the area.
    if (layout.width > FreeTypeText::kMaxTextPixels || layout.height > FreeTypeText::kMaxTextPixels) {
        printLog("FreeTypeText: text of %d x %d pixels is too large to draw", layout.width, layout.height);
        return false;
    }
    return true;
}

// A coverage mask the size of the picture.
struct Mask {
    int width, height;
    std::vector<uint8_t> a;
    Mask(int w, int h) : width(w), height(h), a(static_cast<size_t>(w) * h, 0) {}
    // Outside the picture there is no coverage, so the shadow and the blur can sample past the
    // edges.
    uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return a[static_cast<size_t>(y) * width + x];
    }
};

// Merges a glyph by maximum, so overlapping glyphs neither wrap past 255 nor erase each other;
// what lies outside is clipped.
void blit(Mask& mask, const FT_Bitmap& bitmap, int left, int top) {
    // The copy below takes one byte per pixel, which other pixel modes do not have.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        int y = top + static_cast<int>(row);
        if (y < 0 || y >= mask.height) continue;
        // Rows are pitch bytes apart, which can differ from the width and can be negative.
        const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            int x = left + static_cast<int>(col);
            if (x < 0 || x >= mask.width) continue;
            uint8_t& d = mask.a[static_cast<size_t>(y) * mask.width + x];
            d = std::max(d, src[col]);
        }
    }
}

// Rasterises one glyph, stroked when a stroker is given, with its origin at (x, baseline).
void drawGlyph(OpenFace& slot, int pixels, FT_UInt index, FT_Stroker stroker, int x, int baseline, Mask& mask) {
    if (!setPixels(slot, pixels)) return;
    FT_Face face = slot.face;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return;
    // A copy taken out of the face's glyph slot, which the next load overwrites; it has to be
    // freed here.
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return;
    // Only outlines can be stroked. The final 1 here and below frees the glyph being replaced, so
    // one FT_Done_Glyph is enough whichever step fails.
    if (stroker && glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Glyph_Stroke(&glyph, stroker, 1);
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
        blit(mask, bitmap->bitmap, x + bitmap->left, baseline - bitmap->top);
    }
    FT_Done_Glyph(glyph);
}

// Undoes the padding of layoutText and aligns the lines in what is left. Fill and stroke pass the
// same layout, so they coincide. In a box smaller than the text the offsets go negative and blit
// clips.
void drawLines(const TextLayout& layout, const FontDefinition& def, FT_Stroker stroker, Mask& mask) {
    int contentWidth = layout.width - 2 * layout.stroke - std::abs(layout.shadowX);
    int contentHeight = layout.height - 2 * layout.stroke - std::abs(layout.shadowY);
    // A shadow to the left takes its room there: stroke 2 and shadowX -4 start the text at 6.
    int left = layout.stroke + std::max(0, -layout.shadowX);
    int top = layout.stroke + std::max(0, -layout.shadowY);
    if (def.vertAlignment == kVerticalTextAlignmentCenter) top += (contentHeight - layout.textHeight) / 2;
    if (def.vertAlignment == kVerticalTextAlignmentBottom) top += contentHeight - layout.textHeight;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        int x = left;
        if (def.alignment == kTextAlignmentCenter) x += (contentWidth - line.width) / 2;
        if (def.alignment == kTextAlignmentRight) x += contentWidth - line.width;
        int baseline = top + static_cast<int>(i) * layout.lineHeight + layout.ascender;
        // Adding half a pixel rounds to the nearest one: 96 becomes 128 >> 6 = 2. Rounding from
        // the line's start keeps errors from adding up.
        for (const PlacedGlyph& g : line.glyphs)
            drawGlyph(s_faces[g.face], def.fontSize, g.index, stroker, x + static_cast<int>((g.x + 32) >> 6), baseline,
                      mask);
    }
}

// A box blur of the given radius, rows then columns.
void blur(Mask& mask, int radius) {
    if (radius <= 0) return;
    std::vector<uint8_t> out(mask.a.size());
    int span = 2 * radius + 1;
    // The second pass works on the first one's result: with radius 1 a lone 255 becomes three
    // pixels of 85, then a 3 by 3 block of 28.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k) sum += pass == 0 ? mask.at(x + k, y) : mask.at(x, y + k);
                out[static_cast<size_t>(y) * mask.width + x] = static_cast<uint8_t>(sum / span);
            }
        mask.a.swap(out);
    }
}

// Lays one colour over the premultiplied picture through a coverage mask.
void over(std::vector<float>& picture, const Mask& mask, const Color3B& color, float opacity) {
    const float rgb[3] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f};
    for (size_t i = 0; i < mask.a.size(); ++i) {
        float a = mask.a[i] / 255.0f * opacity;
        if (a <= 0) continue;
        float* p = &picture[i * 4];
        // The colour is multiplied by its alpha here, so what lies below only needs scaling by 1 -
        // a.
        for (int c = 0; c < 3; ++c) p[c] = rgb[c] * a + p[c] * (1 - a);
        p[3] = a + p[3] * (1 - a);
    }
}

}  // namespace

Size FreeTypeText::measure(const std::string& utf8, const FontDefinition& def) {
    std::lock_guard<std::mutex> lock(s_mutex);
    TextLayout layout;
    if (!layoutText(openFaces(), utf8, def, layout)) return Size();
    return Size(static_cast<float>(layout.width), static_cast<float>(layout.height));
}

bool FreeTypeText::render(const std::string& utf8, const FontDefinition& def, std::vector<uint8_t>& rgba, int& width,
                          int& height) {
    std::lock_guard<std::mutex> lock(s_mutex);
    TextLayout layout;
    // Text such as a lone "\n" has a height but no width, and there is nothing to draw.
    if (!layoutText(openFaces(), utf8, def, layout) || layout.width <= 0 || layout.height <= 0) return false;

    Mask fill(layout.width, layout.height);
    drawLines(layout, def, nullptr, fill);
    // Stays all zero without a stroke, so the shadow can read it either way.
    Mask stroke(layout.width, layout.height);
    if (layout.stroke > 0) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(s_library, &stroker) == 0) {
            // The stroker wants a radius in 26.6, half the size times 64: size 3 gives 96, or 1.5
            // pixels.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(bounded(def.stroke.size, 0, 256) * 32), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            drawLines(layout, def, stroker, stroke);
            FT_Stroker_Done(stroker);
        }
    }

    std::vector<float> picture(static_cast<size_t>(layout.width) * layout.height * 4, 0.0f);
    float shadowOpacity = def.shadow.enabled ? bounded(def.shadow.opacity, 0, 1) : 0;
    if (shadowOpacity > 0) {
        Mask shadow(layout.width, layout.height);
        // Each pixel looks back by the offset: with shadowX 3, column 10 takes the coverage of
        // column 7.
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x)
                shadow.a[static_cast<size_t>(y) * layout.width + x] =
                    std::max(fill.at(x - layout.shadowX, y - layout.shadowY), stroke.at(x - layout.shadowX, y - layout.shadowY));
        blur(shadow, static_cast<int>(std::lround(bounded(def.shadow.blur, 0, 16))));
        over(picture, shadow, Color3B(0, 0, 0), shadowOpacity);
    }
    // The order matters: the fill goes last and covers the stroke's inner half.
    if (layout.stroke > 0) over(picture, stroke, def.stroke.color, 1.0f);
    over(picture, fill, def.fillColor, 1.0f);

    // The outputs are written only on success; after false the caller's values are untouched.
    width = layout.width;
    height = layout.height;
    rgba.assign(picture.size(), 0);
    for (size_t i = 0; i < picture.size(); i += 4) {
        float a = picture[i + 3];
        // Leaves empty pixels at zero and avoids dividing by zero.
        if (a <= 0) continue;
        // Colour 0.5 at alpha 0.5 is full colour: 1 * 255 + 0.5, which the limit brings back to
        // 255.
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>(std::min(255.0f, picture[i + c] / a * 255.0f + 0.5f));
        rgba[i + 3] = static_cast<uint8_t>(std::min(255.0f, a * 255.0f + 0.5f));
    }
    return true;
}

}  // namespace engine
