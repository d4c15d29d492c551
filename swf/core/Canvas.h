#pragma once
// The shape definition behind the drawing interfaces of scripts (the movie-clip drawing
// methods, the Graphics object, the Lua class Canvas): styles and paths are built call by
// call instead of being read from a tag. Coordinates are twips, like the paths of shapes
// read from movies; the bound is in pixels and is recomputed when a fill ends. Every
// change drops the cached tessellation.

#include <cstdint>

#include "swf/render/ShapeCharacterDef.h"

namespace swf {

class BitmapCharacterDef;

class Canvas : public ShapeCharacterDef {
public:
    explicit Canvas(Player* player);
    ~Canvas() override;
    // The drawing (styles, paths, bound) and the drawing state (pen, current styles and
    // path) of the other canvas; this canvas's tessellations are dropped.
    Canvas& operator=(const Canvas& other);

    bool is(int typeId) const override;

    // A new path at the pen unless the pen is there already.
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void curveTo(float controlX, float controlY, float anchorX, float anchorY);
    // A new solid or bitmap fill style, current from now on, and a new path for it.
    void beginFill(const Color& color);
    void beginFillBitmap(BitmapCharacterDef* bitmap);
    // Closes the current path, ends the fill and recomputes the bound (zero while nothing
    // is drawn).
    void endFill();
    void setLineStyle(uint16_t width, const Color& color);
    // Starts a path at the pen with the current styles (closing a filled current path).
    void addPath(bool newShape);
    // A straight edge back to the start when the path ends elsewhere; nothing without a
    // current path.
    void closePath();
    // Every style and path gone, the pen back at (0, 0), the bound zero.
    void clear();

    float getPenX() const { return m_penX; }
    float getPenY() const { return m_penY; }
    int getCurrentFill() const { return m_currentFill; }
    int getCurrentLine() const { return m_currentLine; }
    void setCurrentLine(int line) { m_currentLine = line; }
    int getCurrentPath() const { return m_currentPath; }

private:
    void appendEdge(const Edge& edge);

    float m_penX = 0;
    float m_penY = 0;
    int m_currentFill = 0;
    int m_currentLine = 0;
    int m_currentPath = -1;
};

}  // namespace swf
