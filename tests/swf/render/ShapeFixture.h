#pragma once
// Shapes for the shape tests: a started player with the recording render back end and
// edge anti-aliasing off (each test turns it on where it wants it), shapes built path by
// path in twips or read from bodies made by the shape writer, tessellation limits set for
// a scope, and the areas of what the tessellator made.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "swf/core/Stream.h"
#include "swf/render/MeshSet.h"
#include "swf/render/ShapeCharacterDef.h"
#include "swf/render/TessellationLimits.h"
#include "swf/render/TessellationSettings.h"
#include "tests/support/SwfShapeWriter.h"
#include "tests/support/swf/MovieFixture.h"
#include "tests/support/swf/SwfBytes.h"

namespace swftest {

class ShapeFixture : public MovieFixture {
protected:
    void SetUp() override {
        MovieFixture::SetUp();
        swf::setEdgeAntiAliasingEnabled(false);
        swf::setCurveMaxPixelError(1.0f);
    }
    void TearDown() override {
        swf::setEdgeAntiAliasingEnabled(false);
        MovieFixture::TearDown();
    }

    testsupport::RecordingRenderHandler* handler() { return testsupport::RecordingRenderHandler::current(); }

    swf::smart_ptr<swf::ShapeCharacterDef> newShape() { return new swf::ShapeCharacterDef(player()); }

    // Reads the body of a shape tag (after its id) the way the tag loader does.
    swf::smart_ptr<swf::ShapeCharacterDef> readShape(const testsupport::Bytes& body, int tagType,
                                                     swf::MovieDefinitionSub* movie = nullptr) {
        MemoryFile file(body);
        swf::Stream in(file.get(), false);
        in.readU16();
        swf::smart_ptr<swf::ShapeCharacterDef> shape = newShape();
        shape->read(&in, tagType, true, movie);
        return shape;
    }
};

// Sets the tessellation limits for the life of the object.
class ScopedLimits {
public:
    explicit ScopedLimits(const swf::TessellationLimits& limits) : m_saved(swf::getTessellationLimits()) {
        swf::setTessellationLimits(limits);
    }
    ~ScopedLimits() { swf::setTessellationLimits(m_saved); }
    ScopedLimits(const ScopedLimits&) = delete;
    ScopedLimits& operator=(const ScopedLimits&) = delete;

private:
    swf::TessellationLimits m_saved;
};

inline swf::FillStyle solidFill(uint8_t r, uint8_t g, uint8_t b) {
    swf::FillStyle fill;
    fill.m_color = swf::Color(r, g, b, 255);
    return fill;
}

inline swf::LineStyle lineStyle(float width, uint8_t r, uint8_t g, uint8_t b) {
    swf::LineStyle line;
    line.m_width = width;
    line.m_color = swf::Color(r, g, b, 255);
    return line;
}

// A path from (x, y) through the points, straight edges (twips).
inline swf::Path polyline(int fill0, int fill1, int line, std::vector<std::pair<float, float>> points) {
    swf::Path path(points[0].first, points[0].second, fill0, fill1, line);
    for (size_t i = 1; i < points.size(); ++i)
        path.m_edges.push_back(swf::Edge(points[i].first, points[i].second, points[i].first, points[i].second));
    return path;
}

// A closed axis-aligned rectangle (twips), clockwise on the screen.
inline swf::Path rectangle(int fill0, int fill1, int line, float x0, float y0, float x1, float y1) {
    return polyline(fill0, fill1, line, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

// A circle of eight quadratic curves around (cx, cy) (twips).
inline swf::Path circle(int fill0, int fill1, float cx, float cy, float radius) {
    const double step = M_PI / 4;
    const double control = radius / std::cos(step / 2);
    swf::Path path(float(cx + radius), float(cy), fill0, fill1, 0);
    for (int i = 1; i <= 8; ++i) {
        const double middle = step * (i - 0.5);
        const double end = step * i;
        path.m_edges.push_back(swf::Edge(float(cx + control * std::cos(middle)), float(cy + control * std::sin(middle)),
                                         float(cx + radius * std::cos(end)), float(cy + radius * std::sin(end))));
    }
    return path;
}

// The area of a list of triangles over (x, y) pairs (pixels).
inline double triangleArea(const swf::array<float>& points, const swf::array<uint16_t>& indices) {
    double area = 0;
    for (int i = 0; i + 2 < indices.size(); i += 3) {
        const float* a = &points[2 * indices[i]];
        const float* b = &points[2 * indices[i + 1]];
        const float* c = &points[2 * indices[i + 2]];
        area += std::fabs(double(b[0] - a[0]) * (c[1] - a[1]) - double(c[0] - a[0]) * (b[1] - a[1])) / 2;
    }
    return area;
}

// The fill area a mesh set has for a 0-based style, over all layers.
inline double fillArea(const swf::MeshSet& set, int style) {
    double area = 0;
    for (int l = 0; l < set.getLayerCount(); ++l) {
        if (const swf::Mesh* mesh = set.getLayer(l).findMesh(style))
            area += triangleArea(mesh->getTriangles(), mesh->getTriangleIndices());
    }
    return area;
}

inline const swf::Mesh* meshOf(const swf::MeshSet& set, int layer, int style) {
    if (layer >= set.getLayerCount()) return nullptr;
    return set.getLayer(layer).findMesh(style);
}

}  // namespace swftest
