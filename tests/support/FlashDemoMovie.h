#pragma once
// The demo game's Flash screen (examples/demo/ui/flash.swf), written with the test
// writers: an ActionScript 3 movie of 480 x 320 pixels at 30 frames per second with a
// dark backdrop, a light panel, a red square clip named "marker" (centred on its origin,
// placed in the middle), a button clip "btnOk" (green; frames "pressed", darker, and
// "released", lighter, playing on to green again) and a clip "lamp" (frames "off", grey,
// and "on", yellow). Its document class stops the button at its first frame, at
// "pressed" and at the end of "released", and the lamp at each of its frames.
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
};

std::vector<uint8_t> flashDemoMovie();

}  // namespace testsupport
