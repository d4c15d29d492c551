#pragma once
// A rectangle of a page in page coordinates (points, x to the right, y downwards), in
// real numbers: the part of a page that a draw can show, and the part that was drawn.

#include <algorithm>

struct HtmlPageArea {
    double left = 0, top = 0, right = 0, bottom = 0;

    // As large as any page.
    static HtmlPageArea unbounded() { return HtmlPageArea{-1e18, -1e18, 1e18, 1e18}; }
    bool isEmpty() const { return !(left < right && top < bottom); }
    bool contains(const HtmlPageArea& o) const {
        return !isEmpty() && o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
    }
    // Whether the rectangle (x, y, width, height) reaches into the area (its edges count).
    bool meets(double x, double y, double width, double height) const {
        return !isEmpty() && x <= right && x + std::max(width, 0.0) >= left && y <= bottom &&
               y + std::max(height, 0.0) >= top;
    }
    HtmlPageArea grownBy(double dx, double dy) const { return HtmlPageArea{left - dx, top - dy, right + dx, bottom + dy}; }
};
