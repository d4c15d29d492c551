#pragma once
// The drawing object of an ActionScript 3 movie clip (its "graphics" member; there is no
// Graphics class to construct): a canvas and the display object that shows it as a child
// of the clip. Its drawing methods are members of each object. Coordinates are pixels,
// turned into twips for the canvas; numbers that are not finite count as 0.

#include "swf/core/ASObject.h"
#include "swf/core/SmartPtr.h"

namespace swf {

class Canvas;
class Character;
class GenericCharacter;

class ASGraphics : public ASObject {
public:
    // A new canvas shown by a display object whose parent is the owner clip; the clip
    // places it (SpriteInstance::getGraphics).
    ASGraphics(Player* player, Character* owner);
    ~ASGraphics() override;

    bool is(int typeId) const override;
    void clearRefs(int epoch) override;
    void thisAlive() override;

    Canvas* getCanvas() const { return m_canvas.get_ptr(); }
    // The display object that draws the canvas; null when none could be made.
    GenericCharacter* getShape() const { return m_shape.get_ptr(); }

    // beginFill(color = black, alpha = 1).
    static void beginFill(const FunctionCall& call);
    static void endFill(const FunctionCall& call);
    static void clear(const FunctionCall& call);
    static void moveTo(const FunctionCall& call);
    static void lineTo(const FunctionCall& call);
    static void curveTo(const FunctionCall& call);
    // lineStyle(thickness 0-255, color = black, alpha = 1); without arguments no line.
    static void lineStyle(const FunctionCall& call);
    // drawRect(x1, y1, x2, y2): the outline from corner (x1, y1) to the opposite corner
    // (x2, y2).
    static void drawRect(const FunctionCall& call);

private:
    // The shape's bounds (its own and every ancestor's cached ones) follow the canvas.
    void changed();

    smart_ptr<Canvas> m_canvas;
    smart_ptr<GenericCharacter> m_shape;
};

}  // namespace swf
