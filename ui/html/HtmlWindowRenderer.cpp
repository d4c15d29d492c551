/*
 * Measures text and pictures for the layout and turns draws into textured quads in the caller's
 * atlas list. A draw tests its rectangle against the draw area, finds or makes a texture, lets
 * placeQuad flip the page rectangle into the node's upward pixel space, colours the quad and
 * passes the atlas to appendAtlas. Offset, z, colour and draw area are read at that moment, so
 * they must be set before drawing and changes reach only later quads. pageAreaOf reverses the
 * placement, which yields a page area from a rectangle in quad coordinates.
 */
#include "ui/html/HtmlWindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/BMFontConfiguration.h"
#include "platform/engine/Director.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScriptEngine.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "ui/html/HtmlNumbers.h"

using namespace engine;

namespace {

// Markup names pictures and fonts by package name (a bare-name lookup in the resource
// store); an absolute path would reach any file of the device.
bool isPackageName(const std::string& name) {
    // The first character decides. An empty name passes and goes on to the lookups.
    if (name.empty() || name[0] != '/') return true;
    printLog("HtmlWindowRenderer: %s is no package name; refused", name.c_str());
    return false;
}

float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

std::u16string toU16(const Utf16String& text) { return std::u16string(text.begin(), text.end()); }

// Clamped first, because casting a float too large or too small for a byte is undefined; NaN and
// the infinities give 0. The cast drops the fraction, so 127.9 gives 127.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::isfinite(v) ? std::min(std::max(v, 0.0f), 255.0f) : 0.0f); }

void setColors(V3F_C4B_T2F_Quad& quad, const Color4B& color) { quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color; }

// Texture coordinates grow downwards while the vertices grow upwards, so the top corners take the
// smaller v of an upright picture.
void setTexCoords(V3F_C4B_T2F_Quad& quad, float left, float top, float right, float bottom) {
    quad.tl.texCoords = Tex2F{left, top};
    quad.bl.texCoords = Tex2F{left, bottom};
    quad.tr.texCoords = Tex2F{right, top};
    quad.br.texCoords = Tex2F{right, bottom};
}

// The renderer's colour on a texture: r, g and b scaled by alpha when its alpha is
// premultiplied.
Color4B quadColor(const HtmlColor& color, const Texture2D* texture) {
    if (!texture->hasPremultipliedAlpha()) return color;
    // The products are formed as int and so do not wrap at a byte: red 200 at alpha 128 gives
    // 25600 / 255 = 100. Alpha itself is passed unscaled.
    return Color4B(static_cast<uint8_t>(color.r * color.a / 255), static_cast<uint8_t>(color.g * color.a / 255),
                   static_cast<uint8_t>(color.b * color.a / 255), color.a);
}

// The alignment code of the platform's text renderer: 16 x v + h.
int alignCode(const FontDefinition& font) {
    // Left is 1, right 2 and centre 3; anything but left and centre counts as right. Centred both
    // ways gives 16 * 3 + 3 = 51, bottom right 34.
    int h = font.alignment == kTextAlignmentLeft ? 1 : font.alignment == kTextAlignmentCenter ? 3 : 2;
    switch (font.vertAlignment) {
        case kVerticalTextAlignmentTop: return 16 * 1 + h;
        case kVerticalTextAlignmentCenter: return 16 * 3 + h;
        case kVerticalTextAlignmentBottom: return 16 * 2 + h;
    }
    // Top left (16 * 1 + 1), for a vertical alignment outside the three cases.
    return 17;
}

}  // namespace

bool isBitmapFontName(const std::string& name) {
    // The whole rest after the last dot must match, case included: "a.b.fnt" passes, "a.fnt.png"
    // and "a.FNT" do not.
    size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".fnt") == 0;
}

// Neither pointer is owned. A null node counts as height 0 in the placement, but the list is used
// unchecked and must exist for as long as anything is drawn.
HtmlWindowRenderer::HtmlWindowRenderer(Node* node, std::vector<TextureAtlas*>* atlases)
    : m_node(node), m_atlases(atlases) {}

HtmlWindowRenderer::~HtmlWindowRenderer() {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    // The ids can only be given back to a script engine; when none is set they are simply dropped.
    if (!engine) return;
    for (int handler : m_scriptHandlers) engine->removeScriptHandler(handler);
}

// A sprite frame's untrimmed size, else the picture's size, else 0 by 0.
void HtmlWindowRenderer::getImageSize(const std::string& name, int& width, int& height) {
    // Zeroed first, so a refused name or a failed load reports 0 by 0 instead of leaving the
    // caller's values.
    width = height = 0;
    if (!isPackageName(name)) return;
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
        // The original size includes the transparent border trimmed off in the sheet, so the
        // layout keeps room for the whole picture.
        width = truncToInt(frame->getOriginalSize().width);
        height = truncToInt(frame->getOriginalSize().height);
        return;
    }
    if (Texture2D* texture = TextureCache::getInstance()->addImage(name)) {
        width = truncToInt(texture->getContentSize().width);
        height = truncToInt(texture->getContentSize().height);
    }
}

void HtmlWindowRenderer::getTextExtent(const FontDefinition& font, const Utf16String& text, int& width, int& height) {
    width = height = 0;
    // The same test as in drawText, so a run is measured by the path that draws it. A bitmap font
    // is measured from its own configuration, and the requested font size plays no part.
    if (isBitmapFontName(font.fontName)) {
        if (!isPackageName(font.fontName)) return;
        BMFontConfiguration* configuration = BMFontConfiguration::forFile(font.fontName);
        if (!configuration) return;
        Size size = configuration->measure(toU16(text));
        width = truncToInt(size.width);
        height = truncToInt(size.height);
        return;
    }
    Size size = Image::calculateStringSize(utf16_to_utf8(text), font.fontName, font.fontSize, alignCode(font), font.shadow,
                                           font.stroke);
    // Converts pixels to the layout's points: a width of 100 at content scale 2 becomes 50.
    width = truncToInt(size.width / contentScale());
    height = truncToInt(size.height / contentScale());
}

// Null for every tag: this renderer offers no cells of its own, and callers must expect that.
HtmlCell* HtmlWindowRenderer::createCell(TagBase*) { return nullptr; }

V3F_C4B_T2F_Quad HtmlWindowRenderer::placeQuad(float x, float y, float width, float height) const {
    float scale = contentScale();
    float nodeHeight = m_node ? m_node->getContentSize().height : 0;
    float left = (x + m_positionOffset.x) * scale;
    // Page y runs down from the node's top edge, quad y up from its bottom. With node height 100,
    // no offset and scale 2, a box at y 10 of height 20 has its bottom at (100 - 10 - 20) * 2 =
    // 140 and its top at 180.
    float bottom = (nodeHeight + m_positionOffset.y - y - height) * scale;
    float right = left + width * scale, top = bottom + height * scale;
    V3F_C4B_T2F_Quad quad;
    quad.tl.vertices = Vertex3F{left, top, m_z};
    quad.bl.vertices = Vertex3F{left, bottom, m_z};
    quad.tr.vertices = Vertex3F{right, top, m_z};
    quad.br.vertices = Vertex3F{right, bottom, m_z};
    // The whole texture by default; sprite frames and glyphs overwrite this with their part of the
    // sheet.
    setTexCoords(quad, 0, 0, 1, 1);
    return quad;
}

// Must stay the exact inverse of placeQuad. The flip makes the largest local y the page's top: at
// height 100, scale 2 and no offset, local y 140 to 180 gives 100 - 90 = 10 to 100 - 70 = 30.
HtmlPageArea HtmlWindowRenderer::pageAreaOf(const Rect& local) const {
    double scale = contentScale();
    double nodeHeight = m_node ? m_node->getContentSize().height : 0;
    return HtmlPageArea{local.getMinX() / scale - m_positionOffset.x, nodeHeight + m_positionOffset.y - local.getMaxY() / scale,
                        local.getMaxX() / scale - m_positionOffset.x, nodeHeight + m_positionOffset.y - local.getMinY() / scale};
}

void HtmlWindowRenderer::appendAtlas(TextureAtlas* atlas) {
    // The list keeps one reference per atlas, which whoever empties it must release.
    atlas->retain();
    m_atlases->push_back(atlas);
}

void HtmlWindowRenderer::drawImg(const std::string& name, int x, int y, int width, int height, float, float, float,
                                 float) {
    // Tested before any lookup, so a picture outside the area is not even loaded. The four unnamed
    // texture coordinates are ignored.
    if (!m_drawArea.meets(x, y, width, height) || !isPackageName(name)) return;
    // Frames come before plain pictures, in the same order as in getImageSize, so the picture
    // measured is the picture drawn.
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name)) {
        Texture2D* texture = frame->getTexture();
        TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 1);
        if (!atlas) return;
        const Rect& r = frame->getRect();
        float offsetX = frame->getOffset().x + (frame->getOriginalSize().width - r.size.width) / 2;
        float offsetY = frame->getOffset().y + (frame->getOriginalSize().height - r.size.height) / 2;
        V3F_C4B_T2F_Quad quad = placeQuad(static_cast<float>(x) + offsetX, static_cast<float>(y) + offsetY,
                                          static_cast<float>(width), static_cast<float>(height));
        float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
        float left = r.origin.x / tw, top = r.origin.y / th;
        // A rotated frame lies on its side in the sheet, so its width there is r.size.height: a 30
        // by 40 frame at (10, 20) covers x 10 to 50 and y 20 to 50. The corners are reassigned to
        // turn it upright, its top edge running down the sheet's right side.
        if (frame->isRotated()) {
            float right = (r.origin.x + r.size.height) / tw, bottom = (r.origin.y + r.size.width) / th;
            quad.tl.texCoords = Tex2F{right, top};
            quad.bl.texCoords = Tex2F{left, top};
            quad.tr.texCoords = Tex2F{right, bottom};
            quad.br.texCoords = Tex2F{left, bottom};
        } else {
            setTexCoords(quad, left, top, (r.origin.x + r.size.width) / tw, (r.origin.y + r.size.height) / th);
        }
        setColors(quad, quadColor(m_color, texture));
        atlas->updateQuad(quad, 0);
        appendAtlas(atlas);
        return;
    }
    // No frame has this name, so it is loaded as a picture of its own and stretched over the given
    // box.
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    TextureAtlas* atlas = texture ? TextureAtlas::createWithTexture(texture, 1) : nullptr;
    if (!atlas) return;
    V3F_C4B_T2F_Quad quad =
        placeQuad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
    setColors(quad, quadColor(m_color, texture));
    atlas->updateQuad(quad, 0);
    appendAtlas(atlas);
}

void HtmlWindowRenderer::drawRect(int, int, int, int, const HtmlColor&) {}

void HtmlWindowRenderer::drawLine(int, int, int, int, const HtmlColor&) {}

// One texture of its own per text run. With the stroke on the text is drawn in its colour
// (so the stroke keeps its own); otherwise white, tinted by the quad's colour.
void HtmlWindowRenderer::drawText(const Utf16String& text, int x, int y, int width, int height, const HtmlColor& color,
                                  const FontDefinition& font) {
    if (!m_drawArea.meets(x, y, width, height)) return;
    if (isBitmapFontName(font.fontName)) {
        drawBMFontText(text, x, y, font);
        return;
    }
    float scale = contentScale();
    // Works on a copy, since the caller's font is in points and the texture is made in pixels:
    // size 20 at scale 1.5 is rasterised at 30. Box, stroke and shadow offset must grow by the
    // same factor to keep their proportions.
    FontDefinition scaled = font;
    scaled.fontSize = truncToInt(font.fontSize * static_cast<double>(scale));
    scaled.dimensions = Size(font.dimensions.width * scale, font.dimensions.height * scale);
    if (scaled.stroke.enabled) scaled.stroke.size *= scale;
    if (scaled.shadow.enabled) scaled.shadow.offset = Size(font.shadow.offset.width * scale, font.shadow.offset.height * scale);

    float rf, gf, bf, af = color.a / 255.0f;
    if (font.stroke.enabled) {
        scaled.fillColor = Color3B(color.r, color.g, color.b);
        rf = gf = bf = 1;
    } else {
        scaled.fillColor = Color3B(255, 255, 255);
        rf = color.r / 255.0f, gf = color.g / 255.0f, bf = color.b / 255.0f;
    }

    auto* texture = new Texture2D;
    if (!texture->initWithString(utf16_to_utf8(text), scaled)) {
        texture->release();
        return;
    }
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 1);
    // Gives up the reference from new. The texture is still read below, which relies on the atlas
    // holding its own; if no atlas was made, this frees it.
    texture->release();
    if (!atlas) return;

    float f = m_color.a / 255.0f;
    // Premultiplied pixels need the tint scaled by the full opacity, text alpha times node alpha.
    // White text at alpha 255 under node alpha 51 gets about 51 in all four channels, otherwise
    // 255 with alpha 51.
    if (texture->hasPremultipliedAlpha()) {
        rf *= af * f;
        gf *= af * f;
        bf *= af * f;
    }
    V3F_C4B_T2F_Quad quad =
        placeQuad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height));
    setColors(quad, Color4B(toByte(m_color.r / 255.0f * rf * 255), toByte(m_color.g / 255.0f * gf * 255),
                            toByte(m_color.b / 255.0f * bf * 255), toByte(af * f * 255)));
    atlas->updateQuad(quad, 0);
    appendAtlas(atlas);
}

// One quad per glyph on the font's page, in the renderer's colour only. Lines go down from
// the run's top, each glyph at its offsets below the line's top.
void HtmlWindowRenderer::drawBMFontText(const Utf16String& text, int x, int y, const FontDefinition& font) {
    if (!isPackageName(font.fontName)) return;
    BMFontConfiguration* configuration = BMFontConfiguration::forFile(font.fontName);
    if (!configuration) return;
    Texture2D* texture = TextureCache::getInstance()->addImage(configuration->getAtlasName());
    // An empty run has no glyphs and needs no atlas.
    if (!texture || text.empty()) return;
    // One quad per UTF-16 unit is the upper limit. Line breaks and unknown characters use none, so
    // index stays below this capacity.
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, text.size());
    if (!atlas) return;
    float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    Color4B color = quadColor(m_color, texture);
    // The pen is relative to the run's origin and kept in 64 bits, so the advances of a very long
    // run do not overflow.
    long long penX = 0, penY = 0;
    unsigned int previous = 0xFFFF;
    size_t index = 0;
    for (unsigned short unit : text) {
        if (unit == '\n') {
            penX = 0;
            penY += configuration->getCommonHeight();
            continue;
        }
        const BMFontDef* def = configuration->getFontDef(unit);
        // An unknown character is logged and skipped without moving the pen or changing previous,
        // so the next glyph is kerned against the last one drawn.
        if (!def) {
            printLog("HtmlWindowRenderer: bitmap font %s has no character %u", font.fontName.c_str(), unit);
            continue;
        }
        // Kerning shifts this glyph and everything after it. With the pen at 10, xOffset 2,
        // kerning -1 and xAdvance 12, the glyph starts at 11 and the pen moves to 21.
        int kerning = configuration->getKerningAmount(previous, unit);
        const Rect& r = def->rect;
        V3F_C4B_T2F_Quad quad = placeQuad(static_cast<float>(x + penX + def->xOffset + kerning),
                                          static_cast<float>(y + penY + def->yOffset), r.size.width, r.size.height);
        setTexCoords(quad, r.origin.x / tw, r.origin.y / th, r.getMaxX() / tw, r.getMaxY() / th);
        setColors(quad, color);
        atlas->updateQuad(quad, index++);
        penX += def->xAdvance + kerning;
        previous = unit;
    }
    appendAtlas(atlas);
}
