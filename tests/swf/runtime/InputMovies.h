#pragma once
// Movies for the input tests, written here: ActionScript 2 movies of 200 x 100 pixels at
// 30 frames per second whose buttons are clips over a square shape, with frame labels
// of their own and handlers that trace "name.method@frame", and ActionScript 3 movies
// with nested named clips.

#include <cstdint>
#include <string>
#include <vector>

#include "swf/runtime/RenderFX.h"

namespace inputtest {

typedef std::vector<uint8_t> Bytes;

// One frame of a button clip: its label ("" for none) and whether it stops there.
struct Frame {
    std::string label;
    bool stop = false;
};

// Frames of the usual button: stopped at 1, "focus_in" (2, stops), "pressed" (3, stops),
// "released" (4) playing on to 5, which stops.
std::vector<Frame> labelledButton();
// A clip of one stopped frame without labels.
std::vector<Frame> plainButton();
// The usual button whose "released" plays one frame longer (three frames).
std::vector<Frame> slowButton();

// A clip over the square, placed on the root or, with `inside`, in the first frame of an
// earlier clip of the list (by its index).
struct Placed {
    std::string name;
    std::vector<Frame> frames;
    // Pixels, in the parent's coordinates; the square's side is 40.
    int x = 0;
    int y = 0;
    int inside = -1;
    // Whether the clip gets the tracing handlers (a clip with mouse handlers takes the
    // touches of its children, so menus that hold buttons have none).
    bool handlers = true;
};

// Frames of a menu clip: stopped at 1, "show" (2), "focus_out" (3), "focus_in" (4) and
// "hide" (5), each stopping there.
std::vector<Frame> menuClip();

// The handler methods the ActionScript 2 buttons get (every one traces).
const std::vector<std::string>& handlerNames();

// An ActionScript 2 movie with the clips; its first frame gives each the handlers (the
// traces name the clip alone), then runs `more` (extra actions, ending without End).
Bytes as2ButtonMovie(const std::vector<Placed>& clips, const Bytes& more = {});

// A named clip of an ActionScript 3 movie, nested in the clip before it when `inside`
// (the first one stands on the main timeline); a square is drawn in the innermost one.
struct Nested {
    std::string name;
    int x = 0;
    int y = 0;
};
// An ActionScript 3 movie of 200 x 100 pixels with a document class Main: the clips
// nest one in the other, the last holding the square.
Bytes as3NestedMovie(const std::vector<Nested>& chain);

// Cursor states for one controller of a façade.
struct Pointer {
    swf::RenderFX& fx;
    int controller = 0;

    void press(float x, float y) { send(x, y, true); }
    void move(float x, float y) { send(x, y, true); }
    void release(float x, float y) { send(x, y, false); }
    void tap(float x, float y) {
        press(x, y);
        release(x, y);
    }
    void send(float x, float y, bool pressed) {
        swf::RenderFX::Cursor cursor(x, y, pressed);
        fx.updateCursor(cursor, controller);
    }
};

}  // namespace inputtest
