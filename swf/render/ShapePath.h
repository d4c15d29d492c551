#pragma once
// The outline of a shape: paths of straight and quadratic edges, in twips. Each edge
// starts where the previous one ends; a straight edge has its control point on its anchor.

#include "swf/core/Array.h"

namespace swf {

struct Edge {
    float m_cx = 0;
    float m_cy = 0;
    float m_ax = 0;
    float m_ay = 0;

    Edge() = default;
    Edge(float cx, float cy, float ax, float ay) : m_cx(cx), m_cy(cy), m_ax(ax), m_ay(ay) {}

    bool isStraight() const { return m_cx == m_ax && m_cy == m_ay; }
};

struct Path {
    // 1-based style indices, 0 for none, -1 for none after a new-styles record.
    int m_fill0 = 0;
    int m_fill1 = 0;
    int m_line = 0;
    float m_ax = 0;
    float m_ay = 0;
    array<Edge> m_edges;
    // The path opens a new group of styles.
    bool m_newShape = false;

    Path() = default;
    Path(float startX, float startY, int fill0, int fill1, int line)
        : m_fill0(fill0), m_fill1(fill1), m_line(line), m_ax(startX), m_ay(startY) {}

    // The start and the styles set, the edges gone.
    void reset(float startX, float startY, int fill0, int fill1, int line);
    bool isEmpty() const { return m_edges.size() == 0; }
    // Whether the point (in pixels) lies inside the outline, by the parity of the edges
    // crossing the ray from it towards +x. Never for a path without edges or whose fill
    // style 0 is negative.
    bool pointTest(float x, float y) const;
};

}  // namespace swf
