/*
 * Turns drawing calls into the styles and paths of a shape. The line and curve methods append
 * edges to the current path and move the pen, while a new style or a pen move starts a new path
 * there. Style numbers count from 1, with 0 for none, but m_currentPath is an index from 0, with
 * -1 for none. endFill leaves no current path, so the next edge opens one.
 */
#include "swf/core/Canvas.h"

#include "swf/core/BitmapCharacterDef.h"
#include "swf/core/TypeIds.h"

namespace swf {

Canvas::Canvas(Player* player) : ShapeCharacterDef(player) {}

Canvas::~Canvas() = default;

Canvas& Canvas::operator=(const Canvas& other) {
    if (this == &other) return *this;
    ShapeCharacterDef::operator=(other);
    m_penX = other.m_penX;
    m_penY = other.m_penY;
    m_currentFill = other.m_currentFill;
    m_currentLine = other.m_currentLine;
    m_currentPath = other.m_currentPath;
    flushCache();
    return *this;
}

bool Canvas::is(int typeId) const { return typeId == AS_CANVAS || ShapeCharacterDef::is(typeId); }

void Canvas::addPath(bool newShape) {
    // The old path is closed before the new one is added, since closePath works on m_currentPath.
    if (m_currentPath >= 0 && m_currentFill != 0) closePath();
    Path path(m_penX, m_penY, m_currentFill, 0, m_currentLine);
    path.m_newShape = newShape;
    m_paths.push_back(path);
    m_currentPath = m_paths.size() - 1;
    flushCache();
}

void Canvas::moveTo(float x, float y) {
    if (x == m_penX && y == m_penY) return;
    m_penX = x;
    m_penY = y;
    addPath(false);
}

void Canvas::appendEdge(const Edge& edge) {
    if (m_currentPath < 0) addPath(true);
    m_paths[m_currentPath].m_edges.push_back(edge);
    flushCache();
}

void Canvas::lineTo(float x, float y) {
    // Done before the pen moves, because a new path takes its start from the pen.
    if (m_currentPath < 0) addPath(true);
    m_penX = x;
    m_penY = y;
    // A straight edge has its control point at the anchor.
    appendEdge(Edge(x, y, x, y));
}

void Canvas::curveTo(float controlX, float controlY, float anchorX, float anchorY) {
    if (m_currentPath < 0) addPath(true);
    m_penX = anchorX;
    m_penY = anchorY;
    appendEdge(Edge(controlX, controlY, anchorX, anchorY));
}

void Canvas::closePath() {
    if (m_currentPath < 0 || m_currentPath >= m_paths.size()) return;
    Path& path = m_paths[m_currentPath];
    if (path.m_edges.size() == 0) return;
    const Edge& last = path.m_edges.back();
    // Compared exactly: a last anchor that differs at all gets an extra edge. From (0, 0) over
    // (100, 0) to (100, 100), the edge back to (0, 0) is added.
    if (last.m_ax == path.m_ax && last.m_ay == path.m_ay) return;
    path.m_edges.push_back(Edge(path.m_ax, path.m_ay, path.m_ax, path.m_ay));
    flushCache();
}

void Canvas::beginFill(const Color& color) {
    FillStyle fill;
    fill.m_type = FillStyle::SOLID;
    fill.m_color = color;
    m_fillStyles.push_back(fill);
    // The size after the push is the number of the new style: the first fill is 1.
    m_currentFill = m_fillStyles.size();
    addPath(true);
}

void Canvas::beginFillBitmap(BitmapCharacterDef* bitmap) {
    FillStyle fill;
    fill.m_type = FillStyle::BITMAP_REPEAT;
    fill.m_bitmapCharacter = bitmap;
    fill.m_bitmapMatrix = Matrix::identity;
    m_fillStyles.push_back(fill);
    m_currentFill = m_fillStyles.size();
    addPath(true);
}

void Canvas::endFill() {
    if (m_currentPath >= 0) closePath();
    m_currentPath = -1;
    m_currentFill = 0;
    Rect bound;
    computeBound(&bound);
    // Nothing drawn keeps the zero bound of a new canvas: the inverted empty rectangle
    // would turn into a huge one under any matrix.
    m_bound = bound.m_x_min <= bound.m_x_max ? bound : Rect();
}

void Canvas::setLineStyle(uint16_t width, const Color& color) {
    LineStyle line;
    line.m_width = width;
    line.m_color = color;
    m_lineStyles.push_back(line);
    m_currentLine = m_lineStyles.size();
    addPath(false);
}

void Canvas::clear() {
    m_fillStyles.resize(0);
    m_lineStyles.resize(0);
    m_paths.resize(0);
    m_penX = 0;
    m_penY = 0;
    m_currentFill = 0;
    m_currentLine = 0;
    m_currentPath = -1;
    m_bound = Rect();
    flushCache();
}

}  // namespace swf
