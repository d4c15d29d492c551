#pragma once
// The demo game's Flash screen (examples/demo/ui/flash.swf), written with the test
// writers: an ActionScript 3 movie of 480 x 320 pixels at 30 frames per second with a
// dark backdrop, a light panel and a red square clip named "marker" (centred on its
// origin, placed in the middle). FlashDemoMovieTest keeps the checked-in file equal to it.

#include <cstdint>
#include <vector>

namespace testsupport {

struct FlashDemoColors {
    static constexpr uint8_t kBackdrop[3] = {30, 40, 70};
    static constexpr uint8_t kPanel[3] = {200, 200, 210};
    static constexpr uint8_t kMarker[3] = {230, 40, 40};
};

// Where the panel lies and how large the marker is, in movie pixels.
struct FlashDemoLayout {
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 320;
    static constexpr int kPanelLeft = 40, kPanelTop = 40, kPanelRight = 440, kPanelBottom = 280;
    static constexpr int kMarkerHalf = 12;
    static constexpr int kMarkerX = 240, kMarkerY = 160;
};

std::vector<uint8_t> flashDemoMovie();

}  // namespace testsupport
