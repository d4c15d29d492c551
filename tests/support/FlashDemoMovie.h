#pragma once
// The demo game's Flash screen (examples/demo/ui/flash.swf), written with the test
// writers: an ActionScript 3 movie of 480 x 320 pixels at 30 frames per second with a
// dark backdrop, a light panel, a red square clip named "marker" (centred on its origin,
// placed in the middle), a button clip "btnOk" (green; frames "pressed", darker, and
// "released", lighter, playing on to green again) and a clip "lamp" (frames "off", grey,
// and "on", yellow). On the panel it also shows what the player draws: a rounded shape of
// curves with a linear gradient fill and an outline, a single straight line, the word
// "FLASH" in a text field of a block font embedded in the movie, and a 16 x 16 bitmap of
// four colour quarters shown four times its size. Its document class stops the button at
// its first frame, at "pressed" and at the end of "released", and the lamp at each of its
// frames.
// FlashDemoMovieTest keeps the checked-in file equal to it.

#include <cstdint>
#include <vector>

namespace testsupport {

struct FlashDemoColors {
    static constexpr uint8_t kBackdrop[3] = {30, 40, 70};
    static constexpr uint8_t kPanel[3] = {200, 200, 210};
    static constexpr uint8_t kMarker[3] = {230, 40, 40};
    static constexpr uint8_t kButton[3] = {60, 160, 80};
    static constexpr uint8_t kButtonPressed[3] = {30, 110, 50};
    static constexpr uint8_t kButtonReleased[3] = {150, 220, 160};
    static constexpr uint8_t kLampOff[3] = {70, 70, 80};
    static constexpr uint8_t kLampOn[3] = {250, 220, 60};
    // The gradient runs from the first colour on the left to the second on the right.
    static constexpr uint8_t kGradientLeft[3] = {40, 90, 200};
    static constexpr uint8_t kGradientRight[3] = {120, 220, 240};
    static constexpr uint8_t kOutline[3] = {20, 30, 60};
    static constexpr uint8_t kLine[3] = {180, 50, 110};
    static constexpr uint8_t kText[3] = {120, 40, 160};
    // The bitmap's top-left and bottom-right quarters, and the other two.
    static constexpr uint8_t kBitmapA[3] = {250, 130, 30};
    static constexpr uint8_t kBitmapB[3] = {30, 200, 200};
};

// Where the panel lies and how large the marker is, in movie pixels.
struct FlashDemoLayout {
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;
    static constexpr int kPanelLeft = 40, kPanelTop = 40, kPanelRight = 440, kPanelBottom = 280;
    static constexpr int kMarkerHalf = 12;
    static constexpr int kMarkerX = 240, kMarkerY = 160;
    // The button's and the lamp's top left corners and sizes.
    static constexpr int kButtonX = 340, kButtonY = 60, kButtonWidth = 80, kButtonHeight = 40;
    static constexpr int kLampX = 360, kLampY = 200, kLampSide = 40;
    // The gradient shape's box, the line's ends and width, the text field's top left and
    // size, and the bitmap's top left and shown side.
    static constexpr int kBlobLeft = 170, kBlobTop = 60, kBlobRight = 270, kBlobBottom = 130;
    static constexpr int kLineLeft = 60, kLineRight = 320, kLineY = 250, kLineWidth = 4;
    static constexpr int kTextX = 60, kTextY = 60, kTextWidth = 100, kTextHeight = 40, kTextSize = 28;
    static constexpr int kBitmapX = 60, kBitmapY = 160, kBitmapSide = 64;
};

std::vector<uint8_t> flashDemoMovie();

}  // namespace testsupport
