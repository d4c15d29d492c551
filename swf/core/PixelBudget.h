#pragma once
// The decoded pixel bytes the bitmap tags of one player's movies may ask for: a movie of a
// few hundred bytes can declare gigabytes of pixels. A bitmap takes its bytes when it is
// read and gives them back when its definition goes; one that does not fit is read as a
// placeholder, and the first such refusal of the player is logged.

#include <cstdint>

namespace swf {

class PixelBudget {
public:
    // Two bitmaps of the largest size the player makes (4096 x 4096 RGBA).
    static constexpr int64_t kDefaultBytes = int64_t(128) << 20;

    // Takes the bytes when they fit what is left; false, logged the first time, otherwise.
    bool take(int64_t bytes, int bitmapId, int width, int height);
    void giveBack(int64_t bytes);

    int64_t getHeld() const { return m_held; }
    int64_t getLimit() const { return m_limit; }
    void setLimit(int64_t limit) { m_limit = limit; }

private:
    int64_t m_limit = kDefaultBytes;
    int64_t m_held = 0;
    bool m_refusalLogged = false;
};

}  // namespace swf
