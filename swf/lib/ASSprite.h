#pragma once
// The methods every ActionScript 2 movie clip answers: frame control, depths and
// children, coordinate conversion, hit tests, dragging, loading and the drawing API. They
// are not stored on the clips: the built-in method table of movie clips holds them, so a
// member lookup on any clip finds them by name. Each acts on the call's this object when
// it is a movie clip, else on the environment's current target when that is one, else
// does nothing.
//
// Depths: scripts see a display object's stored depth less 16384; a depth a script passes
// is truncated toward zero and stored plus 16384, wrapping in the 16-bit field. The
// drawing methods take pixels and hand the canvas twips.

namespace swf {

class SpriteInstance;
struct FunctionCall;

class ASSprite {
public:
    // Script depth 0 as stored.
    static constexpr int kDepthOffset = 16384;

    // A new clip of an empty one-frame definition whose root and parent are the player's
    // root movie, id 0, in no display list; the clip is the result. Nothing without a
    // player.
    static void ctor(const FunctionCall& call);

    // Frames (ASSprite.cpp).
    static void play(const FunctionCall& call);
    static void stop(const FunctionCall& call);
    // gotoAndStop(frame), gotoAndPlay(frame): a string (a number in text is a 1-based
    // frame, other text a label) or a number that is not NaN, any other value doing
    // nothing; gotoAndPlay plays only when the frame was found, gotoAndStop stops whether
    // it was found or not.
    static void gotoAndStop(const FunctionCall& call);
    static void gotoAndPlay(const FunctionCall& call);
    static void nextFrame(const FunctionCall& call);
    static void prevFrame(const FunctionCall& call);
    static void getBytesLoaded(const FunctionCall& call);
    static void getBytesTotal(const FunctionCall& call);
    static void setFPS(const FunctionCall& call);

    // Depths and children (ASSpriteChildren.cpp).
    // swapDepths(depth or clip): with a sibling clip, or to a depth (with the clip there,
    // if any).
    static void swapDepths(const FunctionCall& call);
    // duplicateMovieClip(name, depth [, init object]): the copy, with the init object's
    // members when exactly three arguments are given; null when no copy is made.
    static void duplicateMovieClip(const FunctionCall& call);
    static void getDepth(const FunctionCall& call);
    static void createEmptyMovieClip(const FunctionCall& call);
    static void removeMovieClip(const FunctionCall& call);
    static void getNextHighestDepth(const FunctionCall& call);
    static void getInstanceAtDepth(const FunctionCall& call);
    static void createTextField(const FunctionCall& call);
    // attachMovie(library name, new name, depth [, init object]).
    static void attachMovie(const FunctionCall& call);
    // loadMovie(url) and unloadMovie() act on the call's this value.
    static void loadMovie(const FunctionCall& call);
    static void unloadMovie(const FunctionCall& call);

    // Geometry and dragging (ASSpriteGeometry.cpp).
    // hitTest(target) against the bounds of another display object, or hitTest(x, y [,
    // shape flag]) against a point (numbers only; anything else counts as 0).
    static void hitTest(const FunctionCall& call);
    // getBounds([target space]): the bounds in the space of the display object given, else
    // in the clip's own; a Rectangle in ActionScript 3 movies, else {xMin, yMin, xMax,
    // yMax}.
    static void getBounds(const FunctionCall& call);
    // localToGlobal(point), globalToLocal(point): the point object's x and y in place.
    static void localToGlobal(const FunctionCall& call);
    static void globalToLocal(const FunctionCall& call);
    // startDrag([lock center [, left, top, right, bottom]]).
    static void startDrag(const FunctionCall& call);
    static void stopDrag(const FunctionCall& call);

    // Drawing (ASSpriteDrawing.cpp).
    // beginFill([rgb [, alpha percent]]): opaque black without arguments.
    static void beginFill(const FunctionCall& call);
    static void endFill(const FunctionCall& call);
    static void lineTo(const FunctionCall& call);
    static void moveTo(const FunctionCall& call);
    static void curveTo(const FunctionCall& call);
    // The drawing goes; the next drawing call starts a new canvas.
    static void clear(const FunctionCall& call);
    // lineStyle([thickness [, rgb [, alpha percent]]]): no line without arguments.
    static void lineStyle(const FunctionCall& call);

    // The clip a method acts on, or null.
    static SpriteInstance* spriteGetPtr(const FunctionCall& call);
    // A script depth as the display list takes it: plus 16384, and past the highest depth a
    // list stores when it lies there (the list refuses it; a negative one wraps).
    static int storedDepth(double scriptDepth);
};

// Puts the methods into the movie clips' built-in method table (at the next start-up of
// the library); once per process.
void registerSpriteMethods();

}  // namespace swf
