/*
 * Collects outline points and turns them into triangles, line strips or fringes, by one of two
 * routes picked from the mode. In the triangle and strip modes the points go to a GLU tesselator,
 * whose callbacks gather each reported primitive in m_current and, at its end, fold it into
 * m_vertices. In the boundary and fringe modes the points wait in m_current itself until the
 * contour closes. Calls go beginShape, addPoint with closeContour after each closed outline, then
 * endShape. The vertex store is shared and emptied when a polygon begins, so the polygons of two
 * accepters on one store must not overlap.
 */
#include "swf/render/TesselatorAccepter.h"

#include <GL/glu.h>

#include <cmath>

#include "swf/render/MeshSet.h"
#include "swf/render/VertexStore.h"

namespace swf {

namespace {

// The GL primitive codes the tesselator reports.
constexpr int kLineLoop = 2;
constexpr int kLineStrip = 3;
constexpr int kTriangles = 4;
constexpr int kTriangleStrip = 5;
constexpr int kTriangleFan = 6;

constexpr float kTwipsToPixels = 1.0f / 20.0f;

// The pointer given to gluTessBeginPolygon comes back as the last argument of the _DATA callbacks,
// which is how these free functions reach their accepter.
TesselatorAccepter* accepterOf(void* polygon) { return static_cast<TesselatorAccepter*>(polygon); }

void GLAPIENTRY beginCallback(GLenum type, void* polygon) { accepterOf(polygon)->onBegin(static_cast<int>(type)); }

void GLAPIENTRY vertexCallback(void* vertex, void* polygon) {
    accepterOf(polygon)->onVertex(static_cast<const double*>(vertex));
}

void GLAPIENTRY endCallback(void* polygon) { accepterOf(polygon)->onEnd(); }

// Errors are ignored: what was reported before one stays.
void GLAPIENTRY errorCallback(GLenum, void*) {}

// GLU asks for a new vertex where edges cross or points coincide; the record returned here later
// arrives at vertexCallback like one from addPoint.
void GLAPIENTRY combineCallback(GLdouble coordinates[3], void*[4], GLfloat[4], void** out, void* polygon) {
    *out = accepterOf(polygon)->onCombine(coordinates);
}

template <class Function>
void setCallback(GLUtesselator* tesselator, GLenum which, Function function) {
    // The cast drops the signature, so the compiler can't check that a function matches the _DATA
    // callback it is registered for.
    gluTessCallback(tesselator, which, reinterpret_cast<_GLUfuncptr>(function));
}

// The unit vector along (dx, dy); a zero vector stays zero.
Point unit(float dx, float dy) {
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a length that is not a number gives the zero vector too.
    if (!(length > 0)) return Point(0, 0);
    return Point(dx / length, dy / length);
}

}  // namespace

TesselatorAccepter::TesselatorAccepter(Mode mode, float tolerance, VertexStore* store, int windingRule)
    : m_mode(mode), m_tolerance(tolerance), m_store(store) {
    // The boundary modes keep their points themselves: nothing goes to a tesselator.
    if (isBoundary()) return;
    m_tesselator = gluNewTess();
    if (!m_tesselator) return;
    gluTessProperty(m_tesselator, GLU_TESS_WINDING_RULE, windingRule);
    // Asks for filled primitives instead of outlines. As no edge flag callback is set, GLU may
    // report fans and strips besides separate triangles.
    gluTessProperty(m_tesselator, GLU_TESS_BOUNDARY_ONLY, 0.0);
    setCallback(m_tesselator, GLU_TESS_BEGIN_DATA, beginCallback);
    setCallback(m_tesselator, GLU_TESS_VERTEX_DATA, vertexCallback);
    setCallback(m_tesselator, GLU_TESS_END_DATA, endCallback);
    setCallback(m_tesselator, GLU_TESS_ERROR_DATA, errorCallback);
    setCallback(m_tesselator, GLU_TESS_COMBINE_DATA, combineCallback);
}

TesselatorAccepter::~TesselatorAccepter() {
    if (m_tesselator) gluDeleteTess(m_tesselator);
}

void TesselatorAccepter::beginShape() {
    m_vertices.resize(0);
    m_indices.resize(0);
    m_vertexLimit = false;
    beginPolygon();
}

void TesselatorAccepter::beginPolygon() {
    // Records of the previous polygon are given up here, so its gluTessEndPolygon must already
    // have run.
    m_store->clear();
    m_current.resize(0);
    if (isBoundary()) {
        m_primitive = kLineStrip;
        return;
    }
    if (!m_tesselator) return;
    gluTessBeginPolygon(m_tesselator, this);
    // A contour is kept open from here to endShape, so closeContour and endShape can end one
    // without checking; an empty last contour adds nothing.
    gluTessBeginContour(m_tesselator);
}

void TesselatorAccepter::addPoint(float x, float y) {
    if (isBoundary()) {
        m_current.push_back(Point(x * kTwipsToPixels, y * kTwipsToPixels));
        return;
    }
    // The tesselator's sweep orders its vertices: a point that is not a number has no
    // place in it (scripts may draw one).
    if (!m_tesselator || !std::isfinite(x) || !std::isfinite(y)) return;
    // The record serves both as the coordinates and as the vertex data, so onVertex gets this same
    // pointer back. GLU holds on to it, so it must stay in place until the polygon ends.
    double* record = m_store->add(x, y);
    if (record) gluTessVertex(m_tesselator, record, record);
}

void TesselatorAccepter::closeContour(MeshSet* set, int style) {
    if (isBoundary()) {
        // A fringe is built inside this call, so setFringeSide has to come before closeContour.
        endShape(set, style);
        beginPolygon();
        return;
    }
    if (!m_tesselator) return;
    gluTessEndContour(m_tesselator);
    gluTessBeginContour(m_tesselator);
}

void TesselatorAccepter::endShape(MeshSet* set, int style) {
    if (isBoundary()) {
        // The line strip the boundary modes stand in for ends here.
        for (const Point& point : m_current) appendVertex(point);
        m_current.resize(0);
        // A single straight edge is a stroke of two points; a fringe needs an area.
        const int points = m_vertices.size() / 2;
        if (m_mode == FRINGE) {
            if (points > 2) addFringe(set, style);
        } else if (points >= 2) {
            set->addLineStrip(style, m_vertices.data(), points);
        }
        m_vertices.resize(0);
        return;
    }
    if (m_tesselator) {
        gluTessEndContour(m_tesselator);
        // The callbacks fill m_vertices and m_indices during this call, so the results and limit
        // flags are read only after it.
        gluTessEndPolygon(m_tesselator);
    }
    // Strip mode leaves its vertices in place for getVertices until the next beginShape, and
    // doesn't touch the set.
    if (m_mode != TRIANGLES) return;
    // Past its records the tesselator gives up the polygon: what it had stays out.
    if (m_store->refused()) set->noteSimplified();
    if (m_vertexLimit) set->noteVertexLimit();
    if (m_vertices.size() > 0) {
        Mesh* mesh = set->getMutableMesh(style);
        if (mesh && !mesh->setTriangles(m_vertices, m_indices)) set->noteVertexLimit();
    }
    m_vertices.resize(0);
    m_indices.resize(0);
}

void TesselatorAccepter::onBegin(int type) {
    m_primitive = type;
    m_current.resize(0);
}

void TesselatorAccepter::onVertex(const double* record) {
    if (record) m_current.push_back(Point(float(record[0]) * kTwipsToPixels, float(record[1]) * kTwipsToPixels));
}

void TesselatorAccepter::onEnd() {
    if (m_mode == STRIP)
        endStrip();
    else
        endTriangles();
}

double* TesselatorAccepter::onCombine(const double coordinates[3]) {
    return m_store->add(coordinates[0], coordinates[1]);
}

void TesselatorAccepter::appendVertex(const Point& point) {
    m_vertices.push_back(point.m_x);
    m_vertices.push_back(point.m_y);
}

void TesselatorAccepter::endTriangles() {
    const int base = m_vertices.size() / 2;
    const int n = m_current.size();
    const int added = n + (m_primitive == kLineLoop && n > 0 ? 1 : 0);
    // A primitive is taken whole or not at all, before any of its vertices are appended, so the
    // 16-bit indices stay in range. After the first one that doesn't fit, later ones are dropped
    // as well, even small ones, until beginShape clears the flag.
    if (m_vertexLimit || base + added > Mesh::kMaxVertices) {
        m_vertexLimit = true;
        return;
    }
    for (const Point& point : m_current) appendVertex(point);
    const auto triangle = [this](int a, int b, int c) {
        m_indices.push_back(static_cast<uint16_t>(a));
        m_indices.push_back(static_cast<uint16_t>(b));
        m_indices.push_back(static_cast<uint16_t>(c));
    };
    switch (m_primitive) {
        case kLineLoop:
            if (n > 0) appendVertex(m_current[0]);
            break;
        case kTriangles:
            for (int i = 0; i + 2 < n; i += 3) triangle(base + i, base + i + 1, base + i + 2);
            break;
        case kTriangleStrip:
            // With base 4 and four vertices this gives (4, 5, 6) and (5, 6, 7).
            for (int i = 2; i < n; ++i) triangle(base + i - 2, base + i - 1, base + i);
            break;
        case kTriangleFan:
            // With base 0 and five vertices this gives (0, 1, 2), (0, 2, 3) and (0, 3, 4).
            for (int i = 2; i < n; ++i) triangle(base, base + i - 1, base + i);
            break;
        default:
            break;
    }
}

void TesselatorAccepter::endStrip() {
    const int n = m_current.size();
    array<Point> sequence;
    switch (m_primitive) {
        case kTriangleStrip:
            sequence = m_current;
            break;
        case kTriangleFan:
            // (c, a, b, d, e, ...) in strip order: a, b, c, d, c, e, ...
            if (n <= 3) break;
            sequence.push_back(m_current[1]);
            sequence.push_back(m_current[2]);
            // Repeating the centre c before each further vertex keeps it in every triangle: a, b,
            // c, d, c, e yields abc, bcd, the flat cdc, and dce.
            for (int i = 3; i < n; ++i) {
                sequence.push_back(m_current[0]);
                sequence.push_back(m_current[i]);
            }
            break;
        case kTriangles:
            // Each triangle on its own, joined as below.
            for (int i = 0; i + 2 < n; i += 3) {
                // Two triangles 0 1 2 and 3 4 5 become 0, 1, 2, 2, 3, 3, 4, 5, where the four
                // triangles between the first and the last have no area.
                if (sequence.size() > 0) {
                    sequence.push_back(sequence.back());
                    sequence.push_back(m_current[i]);
                }
                for (int k = 0; k < 3; ++k) sequence.push_back(m_current[i + k]);
            }
            break;
        default:
            break;
    }
    if (sequence.size() == 0) return;
    // Joined to what came before by a repeated last and a repeated first vertex: the
    // triangles between them have no area.
    if (m_vertices.size() > 0) {
        const Point last(m_vertices[m_vertices.size() - 2], m_vertices[m_vertices.size() - 1]);
        appendVertex(last);
        appendVertex(sequence[0]);
    }
    for (const Point& point : sequence) appendVertex(point);
}

void TesselatorAccepter::addFringe(MeshSet* set, int style) {
    array<Point> outline;
    for (int i = 0; i + 1 < m_vertices.size(); i += 2) outline.push_back(Point(m_vertices[i], m_vertices[i + 1]));
    // A repeated closing point would be its own neighbour's twin and give a zero edge direction,
    // so it goes; the modulo in add closes the ring instead.
    if (outline.size() > 1 && outline[0].m_x == outline.back().m_x && outline[0].m_y == outline.back().m_y)
        outline.resize(outline.size() - 1);
    const int n = outline.size();
    if (n < 2) return;
    // Each point makes two vertices, and the first point is added again at the end: a square needs
    // 2 * (4 + 1) = 10.
    if (2 * (n + 1) > Mesh::kMaxVertices) {
        set->noteVertexLimit();
        return;
    }
    array<float> points;
    array<uint8_t> inner;
    array<uint16_t> indices;
    bool axisAligned = true;
    const float width = -1.8f * m_tolerance;
    const auto add = [&](int i) {
        const Point& p = outline[i % n];
        // Adding n keeps the index from going negative for the first point.
        const Point& prev = outline[(i + n - 1) % n];
        const Point& next = outline[(i + 1) % n];
        const Point d1 = unit(p.m_x - prev.m_x, p.m_y - prev.m_y);
        const Point d2 = unit(next.m_x - p.m_x, next.m_y - p.m_y);
        const Point a((d1.m_x + d2.m_x) / 2, (d1.m_y + d2.m_y) / 2);
        const double turn = m_fringeSide ? -M_PI / 2 : M_PI / 2;
        // Only the direction of the averaged edges counts, so the offset has the same length at
        // sharp corners. Since width is negative, the offset runs against this angle: for an edge
        // along +x with tolerance 0.5, the outer vertex lands at y + 0.9 when m_fringeSide is true
        // and at y - 0.9 when false.
        const float angle = static_cast<float>(std::atan2(double(a.m_y), double(a.m_x)) + turn);
        // A right-angled corner between axis-parallel edges averages to components of exactly 0.5
        // in size, so a plain upright rectangle keeps the flag.
        if (std::fabs(a.m_x) != 0.5f && std::fabs(a.m_y) != 0.5f) axisAligned = false;
        points.push_back(p.m_x);
        points.push_back(p.m_y);
        inner.push_back(1);
        points.push_back(p.m_x + width * std::cos(angle));
        points.push_back(p.m_y + width * std::sin(angle));
        inner.push_back(0);
    };
    const auto triangle = [&](int a, int b, int c) {
        indices.push_back(static_cast<uint16_t>(a));
        indices.push_back(static_cast<uint16_t>(b));
        indices.push_back(static_cast<uint16_t>(c));
    };
    add(0);
    for (int i = 1; i <= n; ++i) {
        const int v = inner.size();
        add(i);
        // Even indices lie on the outline and odd ones outside it. For the first edge v is 2, and
        // the triangles (0, 1, 2) and (1, 3, 2) cover the quad between the two points.
        triangle(v - 2, v - 1, v);
        triangle(v - 1, v + 1, v);
    }
    Mesh* mesh = set->getMutableMesh(style);
    if (mesh && !mesh->addAATriangles(points, inner, indices, axisAligned)) set->noteVertexLimit();
}

}  // namespace swf
