/*
 * Turns a shape record from a bit stream into styles and paths, and draws, measures and hit-tests
 * the result. read follows a pen through the record, changing relative edges into absolute points
 * and starting a new path whenever the styles change. display works out from the matrix how coarse
 * the curves may be, then looks in the mesh cache for a set that serves this tolerance and
 * tessellates only when it finds none. That search depends on addMeshSet keeping the coarsest set
 * first. It does not notice edited paths, so flushCache has to follow a change to an outline that
 * was already displayed.
 */
#include "swf/render/ShapeCharacterDef.h"

#include <algorithm>
#include <cmath>

#include "swf/core/Character.h"
#include "swf/core/GenericCharacter.h"
#include "swf/core/GenericCharacterPool.h"
#include "swf/core/Stream.h"
#include "swf/render/MeshSet.h"
#include "swf/render/TessellationSettings.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

constexpr int kDefineShape = 2;
constexpr int kDefineShape4 = 83;

// The flags of a style-change record.
constexpr int kMoveTo = 0x01;
constexpr int kFillStyle0 = 0x02;
constexpr int kFillStyle1 = 0x04;
constexpr int kLineStyle = 0x08;
constexpr int kNewStyles = 0x10;

// A style index as read: 0 stays none, k counts from the base.
int styleIndex(Stream* in, int bits, int base) {
    // With a base of 2, a 1 read from the stream becomes 3, the first style of the array appended
    // after the first two.
    const int value = in->readUInt(bits);
    return value > 0 ? value + base : 0;
}

}  // namespace

ShapeCharacterDef::ShapeCharacterDef(Player* player) : CharacterDef(player) {}

ShapeCharacterDef::~ShapeCharacterDef() { flushCache(); }

// The cached sets are owned through plain pointers, so copying them would have both shapes delete
// the same sets. When this shape has been displayed before, flushCache is needed for the new
// outline to show.
ShapeCharacterDef& ShapeCharacterDef::operator=(const ShapeCharacterDef& other) {
    if (this == &other) return *this;
    m_fillStyles = other.m_fillStyles;
    m_lineStyles = other.m_lineStyles;
    m_paths = other.m_paths;
    m_bound = other.m_bound;
    m_edgeBound = other.m_edgeBound;
    m_usesNonScalingStrokes = other.m_usesNonScalingStrokes;
    m_usesScalingStrokes = other.m_usesScalingStrokes;
    return *this;
}

void ShapeCharacterDef::readFillStyles(Stream* in, int tagType, MovieDefinitionSub* movie) {
    int count = in->readU8();
    // In the oldest tag 255 is an ordinary count; in later ones it announces a 16-bit count, so
    // the bytes for 255 and then 300 mean 300 styles.
    if (tagType > kDefineShape && count == 255) count = in->readU16();
    // Styles are appended, never replaced, because paths already read keep indices into the
    // earlier ones.
    const int first = m_fillStyles.size();
    if (!m_fillStyles.resize(first + count)) return;
    for (int i = 0; i < count; ++i) m_fillStyles[first + i].read(in, tagType, movie);
}

void ShapeCharacterDef::readLineStyles(Stream* in, int tagType, MovieDefinitionSub* movie) {
    int count = in->readU8();
    if (count == 255) count = in->readU16();
    const int first = m_lineStyles.size();
    if (!m_lineStyles.resize(first + count)) return;
    for (int i = 0; i < count; ++i) m_lineStyles[first + i].read(in, tagType, movie);
}

void ShapeCharacterDef::read(Stream* in, int tagType, bool withStyle, MovieDefinitionSub* movie) {
    if (withStyle) {
        m_bound.read(in);
        if (tagType == kDefineShape4) {
            m_edgeBound.read(in);
            const int flags = in->readU8();
            m_usesNonScalingStrokes = (flags & 2) != 0;
            m_usesScalingStrokes = (flags & 1) != 0;
        }
        readFillStyles(in, tagType, movie);
        readLineStyles(in, tagType, movie);
    }
    // Widths in bits of the style indices that follow; each new pair of style arrays brings its
    // own widths.
    int fillBits = in->readUInt(4);
    int lineBits = in->readUInt(4);
    float x = 0;
    float y = 0;
    Path current;
    int fillBase = 0;
    int lineBase = 0;
    // The current path goes in as a copy and goes on being edited.
    const auto appendCurrent = [&]() {
        if (current.isEmpty()) return false;
        m_paths.push_back(current);
        current.m_edges.resize(0);
        return true;
    };
    for (;;) {
        if (in->readUInt(1)) {
            const bool straight = in->readUInt(1) != 0;
            // The stored width is two less than the real one: 0 means 2 bits and 15 means 17.
            const int bits = in->readUInt(4) + 2;
            if (straight) {
                float dx = 0;
                float dy = 0;
                if (in->readUInt(1)) {
                    dx = float(in->readSInt(bits));
                    dy = float(in->readSInt(bits));
                } else if (in->readUInt(1)) {
                    dy = float(in->readSInt(bits));
                } else {
                    dx = float(in->readSInt(bits));
                }
                x += dx;
                y += dy;
                // A straight edge is stored as a curve whose control point lies on its end point.
                current.m_edges.push_back(Edge(x, y, x, y));
            } else {
                // The control point is relative to the pen and the end point to the control point:
                // from (10, 10), the deltas (5, 0) and (5, 10) give a control point of (15, 10)
                // and an end of (20, 20).
                const float cx = x + float(in->readSInt(bits));
                const float cy = y + float(in->readSInt(bits));
                x = cx + float(in->readSInt(bits));
                y = cy + float(in->readSInt(bits));
                current.m_edges.push_back(Edge(cx, cy, x, y));
            }
            continue;
        }
        const int flags = in->readUInt(5);
        // A non-edge record without flags is the end of the shape.
        if (flags == 0) break;
        // The fields follow one another in the stream in the order of these tests, so the tests
        // cannot be reordered.
        if (flags & kMoveTo) {
            appendCurrent();
            const int bits = in->readUInt(5);
            // A move is absolute, measured from the shape's origin and not from the pen.
            x = float(in->readSInt(bits));
            y = float(in->readSInt(bits));
            current.m_ax = x;
            current.m_ay = y;
        }
        // With a width of 0 there is no index to read, and the path keeps the style it had.
        if ((flags & kFillStyle0) && fillBits > 0) {
            // A path has one set of styles, so the edges so far are stored under the old ones and
            // the next path starts at the pen.
            if (appendCurrent()) {
                current.m_ax = x;
                current.m_ay = y;
            }
            current.m_fill0 = styleIndex(in, fillBits, fillBase);
        }
        if ((flags & kFillStyle1) && fillBits > 0) {
            if (appendCurrent()) {
                current.m_ax = x;
                current.m_ay = y;
            }
            current.m_fill1 = styleIndex(in, fillBits, fillBase);
        }
        if ((flags & kLineStyle) && lineBits > 0) {
            if (appendCurrent()) {
                current.m_ax = x;
                current.m_ay = y;
            }
            current.m_line = styleIndex(in, lineBits, lineBase);
        }
        if (flags & kNewStyles) {
            if (appendCurrent()) {
                current.m_fill0 = -1;
                current.m_fill1 = -1;
                current.m_line = -1;
            }
            Path marker;
            marker.m_newShape = true;
            m_paths.push_back(marker);
            // Taken before the new arrays are read, so that index 1 from here on means the first
            // style they append.
            fillBase = m_fillStyles.size();
            lineBase = m_lineStyles.size();
            readFillStyles(in, tagType, movie);
            readLineStyles(in, tagType, movie);
            fillBits = in->readUInt(4);
            lineBits = in->readUInt(4);
        }
    }
    // No style change follows the last path, so it is stored here.
    appendCurrent();
}

float ShapeCharacterDef::parentPixelScale(Character* instance) {
    Character* parent = instance ? instance->getParent() : nullptr;
    return parent ? parent->getPixelScale() : 1.0f;
}

void ShapeCharacterDef::display(Character* instance) {
    if (!instance) return;
    display(instance->getWorldMatrix(), instance->getWorldCxForm(), parentPixelScale(instance), m_fillStyles,
            m_lineStyles);
}

float ShapeCharacterDef::pixelTolerance(const Matrix& matrix, float pixelScale) {
    const float rowX = matrix.m00 * matrix.m00 + matrix.m01 * matrix.m01;
    const float rowY = matrix.m10 * matrix.m10 + matrix.m11 * matrix.m11;
    // The longer row of the matrix gives the scale, so a shape stretched along one axis is
    // tessellated finely enough for that axis.
    const float scale = std::sqrt(std::max(rowX, rowY));
    // Written as a negated comparison so that a scale that is not a number is turned away along
    // with one near 0.
    if (!(std::fabs(scale) >= 1e-6f)) return 0;
    // A scale of 4 at a pixel scale of 2 leaves an eighth of the permitted pixel error in local
    // units. A pixel scale of 0 makes this infinite, and the next line turns that into 0.
    const float tolerance = (1.0f / scale) / pixelScale * getCurveMaxPixelError();
    return std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0;
}

void ShapeCharacterDef::display(const Matrix& matrix, const CxForm& cxform, float pixelScale,
                                const array<FillStyle>& fillStyles, const array<LineStyle>& lineStyles) const {
    if (!getRenderHandler()) return;
    const float tolerance = pixelTolerance(matrix, pixelScale);
    if (tolerance <= 0) return;
    // Coarsest first: once a set is too fine for the tolerance, so is every one after it.
    for (const MeshSet* meshes : m_meshCache) {
        // For a tolerance of 3, a set made at 0.9 ends the search, since 3 is more than 2.7, and
        // the sets behind it are finer still.
        if (tolerance > 3 * meshes->getTolerance()) break;
        if (meshes->serves(tolerance)) {
            meshes->display(matrix, cxform, fillStyles, lineStyles);
            return;
        }
    }
    // Made somewhat finer than asked: a tolerance of 1 gives a set of 0.75.
    MeshSet* meshes = new MeshSet(*this, 0.75f * tolerance);
    // Drawn before it is handed over, because addMeshSet deletes a set it cannot store.
    meshes->display(matrix, cxform, fillStyles, lineStyles);
    addMeshSet(meshes);
}

bool ShapeCharacterDef::pointTestLocal(float x, float y) {
    // The cheap test against the bound comes first; points exactly on its border go on to the
    // paths.
    if (x < m_bound.m_x_min || x > m_bound.m_x_max || y < m_bound.m_y_min || y > m_bound.m_y_max) return false;
    for (const Path& path : m_paths) {
        if (path.pointTest(x, y)) return true;
    }
    return false;
}

void ShapeCharacterDef::getBound(Rect* bound) {
    if (bound) *bound = m_bound;
}

Character* ShapeCharacterDef::createCharacterInstance(Character* parent, int id) {
    Player* player = getPlayer();
    if (player) return player->createGenericCharacter(this, parent, id);
    return GenericCharacterPool::instance().acquireObject(nullptr, this, parent, id);
}

void ShapeCharacterDef::computeBound(Rect* bound) const {
    if (!bound) return;
    // Starts inside out, so the first point sets all four sides.
    Rect result(1e10f, -1e10f, 1e10f, -1e10f);
    const auto widen = [&result](float x, float y) {
        if (x < result.m_x_min) result.m_x_min = x;
        if (x > result.m_x_max) result.m_x_max = x;
        if (y < result.m_y_min) result.m_y_min = y;
        if (y > result.m_y_max) result.m_y_max = y;
    };
    for (int i = 0; i < m_paths.size(); ++i) {
        const Path& path = m_paths[i];
        // A path that draws nothing (a fill begun at the pen, a move) adds no point.
        if (path.m_edges.size() == 0) continue;
        widen(path.m_ax, path.m_ay);
        for (int e = 0; e < path.m_edges.size(); ++e) widen(path.m_edges[e].m_ax, path.m_edges[e].m_ay);
    }
    // Twips to pixels, 20 to one: an x of 200 becomes 10.
    result.m_x_min /= 20.0f;
    result.m_x_max /= 20.0f;
    result.m_y_min /= 20.0f;
    result.m_y_max /= 20.0f;
    *bound = result;
}

void ShapeCharacterDef::flushCache() {
    for (int i = 0; i < m_meshCache.size(); ++i) delete m_meshCache[i];
    // Emptied after the deletes so that no dangling pointer is left for display, or for the
    // destructor, which calls this too.
    m_meshCache.resize(0);
}

void ShapeCharacterDef::addMeshSet(MeshSet* meshes) const {
    if (!meshes) return;
    if (!m_meshCache.push_back(meshes)) {
        delete meshes;
        return;
    }
    // Sorted again after each addition because display stops at the first set that is too fine; a
    // new set may belong anywhere in the order.
    std::stable_sort(m_meshCache.begin(), m_meshCache.end(),
                     [](const MeshSet* a, const MeshSet* b) { return a->getTolerance() > b->getTolerance(); });
}

}  // namespace swf
