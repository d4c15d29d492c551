/*
 * Keeps a running total of held bytes: take() adds a bitmap's size or refuses it, and giveBack()
 * subtracts it again.
 */
#include "swf/core/PixelBudget.h"

#include "swf/core/Log.h"

namespace swf {

bool PixelBudget::take(int64_t bytes, int bitmapId, int width, int height) {
    if (bytes < 0) bytes = 0;
    // Compared by subtraction, because adding a huge size to m_held could overflow.
    if (bytes <= m_limit - m_held) {
        m_held += bytes;
        return true;
    }
    if (!m_refusalLogged) {
        logError("error: bitmap %d of %d x %d pixels passes the player's %lld bytes of decoded pixels; it and any "
                 "more past them are placeholders\n",
                 bitmapId, width, height, static_cast<long long>(m_limit));
    }
    m_refusalLogged = true;
    return false;
}

void PixelBudget::giveBack(int64_t bytes) {
    if (bytes <= 0) return;
    // Giving back more than is held leaves zero.
    m_held = bytes < m_held ? m_held - bytes : 0;
}

}  // namespace swf
