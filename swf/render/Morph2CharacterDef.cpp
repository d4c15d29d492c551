/*
 * Reads a shape given in two states, blends them for a ratio and draws the blend. The read fills
 * the start and end shapes side by side, style by style, so that equal indices belong together;
 * the in-between shape is then sized from the start shape, and interpolation only writes into
 * those slots. Drawing interpolates when the instance's ratio is not the last one, then looks for
 * a kept tessellation of that ratio that suits the scale, and otherwise builds one from the
 * in-between paths and hands it to the cache.
 */
#include "swf/render/Morph2CharacterDef.h"

#include <cmath>

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/Character.h"
#include "swf/core/Log.h"
#include "swf/core/MovieDefinitionSub.h"
#include "swf/core/Stream.h"
#include "swf/render/MeshSet.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

constexpr int kDefineMorphShape2 = 84;

float lerp(float a, float b, float t) { return a + t * (b - a); }

// A morph line width: start and end in whole twips, the in-between rounded, in pixels.
float lerpWidth(float start, float end, float t) {
    const float s = static_cast<float>(static_cast<uint32_t>(start));
    const float e = static_cast<float>(static_cast<uint32_t>(end));
    // Adding 0.5 before the cut rounds to the nearest twip, and 20 twips make a pixel. From 20 to
    // 45 twips at ratio 0.5, 32.5 + 0.5 gives 33 twips, or 1.65 pixels.
    return std::trunc(s + t * (e - s) + 0.5f) / 20.0f;
}

Edge lerpEdge(const Edge& a, const Edge& b, float t) {
    return Edge(lerp(a.m_cx, b.m_cx, t), lerp(a.m_cy, b.m_cy, t), lerp(a.m_ax, b.m_ax, t), lerp(a.m_ay, b.m_ay, t));
}

// Walks the end shape's edges in order across its paths.
class EdgeCursor {
public:
    explicit EdgeCursor(const array<Path>& paths) : m_paths(paths) {}

    // The end shape's pen where the next edge starts, or null past its last edge.
    bool pen(float* x, float* y) {
        // Peeks without moving on, so a path's start must be asked for before next() takes its
        // first edge. Past the last edge, x and y keep the values the caller put there.
        skipUsedPaths();
        if (m_path >= m_paths.size()) return false;
        const Path& path = m_paths[m_path];
        *x = m_edge == 0 ? path.m_ax : path.m_edges[m_edge - 1].m_ax;
        *y = m_edge == 0 ? path.m_ay : path.m_edges[m_edge - 1].m_ay;
        return true;
    }

    // The next edge, or null past the last.
    const Edge* next() {
        skipUsedPaths();
        if (m_path >= m_paths.size()) return nullptr;
        return &m_paths[m_path].m_edges[m_edge++];
    }

private:
    void skipUsedPaths() {
        // A loop, not a single step, because paths without edges must be passed over as well.
        while (m_path < m_paths.size() && m_edge >= m_paths[m_path].m_edges.size()) {
            ++m_path;
            m_edge = 0;
        }
    }

    const array<Path>& m_paths;
    int m_path = 0;
    int m_edge = 0;
};

}  // namespace

Morph2CharacterDef::Morph2CharacterDef(Player* player)
    : ShapeCharacterDef(player), m_start(new ShapeCharacterDef(player)), m_end(new ShapeCharacterDef(player)) {}

Morph2CharacterDef::~Morph2CharacterDef() {
    m_end = nullptr;
    m_start = nullptr;
}

// Start and end values alternate in the record, so both styles are filled in one pass and share
// one type. On false the length of the style is unknown, so the caller can't go on to the next
// one.
bool Morph2CharacterDef::readFillStyle(Stream* in, MovieDefinitionSub* movie, FillStyle* start, FillStyle* end) {
    const int type = in->readU8();
    start->m_type = type;
    end->m_type = type;
    if (type == FillStyle::SOLID) {
        start->m_color.read_rgba(in);
        end->m_color.read_rgba(in);
        return true;
    }
    if (type == FillStyle::LINEAR_GRADIENT || type == FillStyle::RADIAL_GRADIENT) {
        Matrix startRecord;
        startRecord.read(in);
        Matrix endRecord;
        endRecord.read(in);
        start->m_gradientMatrix = gradientTexelMatrix(type, startRecord);
        end->m_gradientMatrix = gradientTexelMatrix(type, endRecord);
        // The stop count is in the low four bits, so it is 0 to 15: a byte of 0x13 gives 3 stops.
        const int count = in->readU8() & 0x0f;
        start->m_gradients.resize(count);
        end->m_gradients.resize(count);
        for (int i = 0; i < count; ++i) {
            // Read as stops of tag 84 for either morph tag, since both store their colours with
            // alpha.
            start->m_gradients[i].read(in, kDefineMorphShape2);
            end->m_gradients[i].read(in, kDefineMorphShape2);
        }
        if (count > 0) {
            start->m_color = start->m_gradients[0].m_color;
            end->m_color = end->m_gradients[0].m_color;
        }
        return true;
    }
    if (type >= FillStyle::BITMAP_REPEAT && type <= FillStyle::BITMAP_CLIP_HARD) {
        // One bitmap serves both states; only the matrices differ. Without a movie the bitmap is
        // null, but the id and matrices are still read to keep the stream in step.
        const int id = in->readU16();
        BitmapCharacterDef* bitmap = movie ? movie->getBitmapCharacter(id) : nullptr;
        start->m_bitmapCharacter = bitmap;
        end->m_bitmapCharacter = bitmap;
        Matrix startRecord;
        startRecord.read(in);
        Matrix endRecord;
        endRecord.read(in);
        start->m_bitmapMatrix = bitmapFillMatrix(startRecord);
        end->m_bitmapMatrix = bitmapFillMatrix(endRecord);
        return true;
    }
    logMsg("morph shape %d: fill style type 0x%02x can't be read; the morph is not drawn\n", getId(), type);
    return false;
}

bool Morph2CharacterDef::readLineStyle(Stream* in, int tagType, MovieDefinitionSub* movie) {
    // The widths stay in twips here; the in-between width is made in pixels.
    LineStyle start;
    LineStyle end;
    start.m_width = static_cast<float>(in->readU16());
    end.m_width = static_cast<float>(in->readU16());
    bool hasFill = false;
    if (tagType == kDefineMorphShape2) {
        start.m_startCap = static_cast<uint8_t>(in->readUInt(2));
        start.m_join = static_cast<uint8_t>(in->readUInt(2));
        hasFill = in->readBool();
        start.m_hasFill = hasFill;
        start.m_noHScale = in->readBool();
        start.m_noVScale = in->readBool();
        start.m_pixelHinting = in->readBool();
        // Unused bits, consumed so that the next three come from the right place: the flags take 8
        // bits above, then 5 + 1 + 2 here, two bytes in all.
        in->readUInt(5);
        start.m_noClose = in->readBool();
        start.m_endCap = static_cast<uint8_t>(in->readUInt(2));
        // The limit is in the record only for a miter join; reading it for another join would eat
        // two bytes of what follows.
        if (start.m_join == LineStyle::kMiterJoin) start.m_miterLimitFactor = static_cast<uint16_t>(in->readU16());
    }
    if (hasFill) {
        FillStyle startFill;
        FillStyle endFill;
        if (!readFillStyle(in, movie, &startFill, &endFill)) return false;
    } else {
        start.m_color.read_rgba(in);
        end.m_color.read_rgba(in);
    }
    // Pushed as a pair and only after a complete read, so equal indices in the two lists stay one
    // style.
    m_start->getLineStyles().push_back(start);
    m_end->getLineStyles().push_back(end);
    return true;
}

void Morph2CharacterDef::read(Stream* in, int tagType, bool, MovieDefinitionSub* movie) {
    Rect startBound;
    startBound.read(in);
    Rect endBound;
    endBound.read(in);
    m_start->setBound(startBound);
    m_end->setBound(endBound);
    if (tagType == kDefineMorphShape2) {
        Rect edgeBound;
        // The two edge bounds are not kept; reading them brings the stream to the flags byte.
        edgeBound.read(in);
        edgeBound.read(in);
        // Six reserved bits, then the two stroke flags, in the byte after the bounds.
        const int flags = in->readU8();
        m_usesNonScalingStrokes = (flags & 2) != 0;
        m_usesScalingStrokes = (flags & 1) != 0;
    }
    m_endEdgesOffset = static_cast<uint32_t>(in->readU32());

    int fills = in->readU8();
    // 255 is an escape: the real count follows in 16 bits.
    if (fills == 255) fills = in->readU16();
    array<FillStyle>& startFills = m_start->getFillStyles();
    array<FillStyle>& endFills = m_end->getFillStyles();
    if (!startFills.resize(fills) || !endFills.resize(fills)) return;
    for (int i = 0; i < fills; ++i) {
        if (!readFillStyle(in, movie, &startFills[i], &endFills[i])) return;
    }
    m_fillStyleCount = fills;

    int lines = in->readU8();
    if (lines == 255) lines = in->readU16();
    for (int i = 0; i < lines; ++i) {
        if (!readLineStyle(in, tagType, movie)) return;
    }
    m_lineStyleCount = lines;

    // The styles were read above, so both shapes are read without their own. The end edges begin
    // on a whole byte, hence the align, and are reached by reading on, not by seeking with
    // m_endEdgesOffset.
    m_start->read(in, tagType, false, movie);
    in->align();
    m_end->read(in, tagType, false, movie);
    // Reached only when no return above was taken, so a partly read morph stays undrawn. Sizing
    // must come before interpolate, which indexes these arrays but doesn't resize them.
    m_readable = true;
    sizeInBetweenShape();
    interpolate(0.0f);
}

void Morph2CharacterDef::sizeInBetweenShape() {
    const array<FillStyle>& fills = m_start->getFillStyles();
    m_fillStyles.resize(fills.size());
    for (int i = 0; i < fills.size(); ++i) m_fillStyles[i].m_gradients.resize(fills[i].m_gradients.size());
    m_lineStyles.resize(m_start->getLineStyles().size());
    const array<Path>& paths = m_start->getPaths();
    m_paths.resize(paths.size());
    for (int i = 0; i < paths.size(); ++i) m_paths[i].m_edges.resize(paths[i].m_edges.size());
}

void Morph2CharacterDef::interpolate(float ratio) {
    m_lastRatio = ratio;
    Rect startBound;
    m_start->getBound(&startBound);
    Rect endBound;
    m_end->getBound(&endBound);
    m_bound.setLerp(startBound, endBound, ratio);

    // Styles that the end shape lacks (a new-styles record in one shape only) stay as
    // they start.
    const array<FillStyle>& startFills = m_start->getFillStyles();
    const array<FillStyle>& endFills = m_end->getFillStyles();
    for (int i = 0; i < m_fillStyles.size(); ++i) {
        const FillStyle& start = startFills[i];
        m_fillStyles[i].setLerp(start, i < endFills.size() ? endFills[i] : start, ratio);
    }
    const array<LineStyle>& startLines = m_start->getLineStyles();
    const array<LineStyle>& endLines = m_end->getLineStyles();
    for (int i = 0; i < m_lineStyles.size(); ++i) {
        const LineStyle& start = startLines[i];
        const LineStyle& end = i < endLines.size() ? endLines[i] : start;
        m_lineStyles[i].m_width = lerpWidth(start.m_width, end.m_width, ratio);
        m_lineStyles[i].m_color.setLerp(start.m_color, end.m_color, ratio);
    }

    // The end shape may group its edges into paths differently: its edges are taken in
    // order across its paths. Edges it lacks stay where the start shape has them.
    const array<Path>& startPaths = m_start->getPaths();
    EdgeCursor cursor(m_end->getPaths());
    for (int i = 0; i < m_paths.size(); ++i) {
        const Path& start = startPaths[i];
        Path& path = m_paths[i];
        path.m_fill0 = start.m_fill1;
        path.m_fill1 = start.m_fill0;
        path.m_line = start.m_line;
        path.m_newShape = start.m_newShape;
        float endX = start.m_ax;
        float endY = start.m_ay;
        // If the end shape has run out of edges, endX and endY keep the start shape's point and
        // the path's start stays put. With two start paths of 2 edges each and one end path of 4,
        // the second path's start is blended towards the anchor of the end's second edge.
        cursor.pen(&endX, &endY);
        path.m_ax = lerp(start.m_ax, endX, ratio);
        path.m_ay = lerp(start.m_ay, endY, ratio);
        for (int m = 0; m < path.m_edges.size(); ++m) {
            const Edge& from = start.m_edges[m];
            const Edge* to = cursor.next();
            path.m_edges[m] = lerpEdge(from, to ? *to : from, ratio);
        }
    }
}

void Morph2CharacterDef::display(Character* instance) {
    if (!instance || !m_readable) return;
    const float ratio = instance->getRatio();
    // Done before the render handler is asked for, so the bounds follow the ratio even when
    // nothing can be rendered.
    if (ratio != m_lastRatio) interpolate(ratio);
    if (!getRenderHandler()) return;
    const Matrix& matrix = instance->getWorldMatrix();
    const CxForm& cxform = instance->getWorldCxForm();
    const float tolerance = pixelTolerance(matrix, parentPixelScale(instance));
    if (tolerance <= 0) return;
    if (const MorphMeshCache::Entry* kept = m_meshCache.find(ratio)) {
        if (kept->m_meshes && kept->m_meshes->serves(tolerance)) {
            m_drawn = kept->m_meshes;
            kept->m_meshes->display(matrix, cxform, kept->m_fillStyles, kept->m_lineStyles);
            return;
        }
    }
    // Built finer than asked, because a set does not serve its own tolerance, only larger ones up
    // to three times it. For a tolerance of 1 the set is made at 0.75 and serves up to 2.25, so
    // moderate zooming either way reuses it.
    MeshSet* meshes = new MeshSet(*this, 0.75f * tolerance);
    meshes->display(matrix, cxform, m_fillStyles, m_lineStyles);
    // Stored after drawing, so the copied styles include what the drawing made in them. The cache
    // now owns the set and may delete the one m_drawn pointed to, so m_drawn must be set right
    // after.
    m_meshCache.store(ratio, meshes, m_fillStyles, m_lineStyles);
    m_drawn = meshes;
}

}  // namespace swf
