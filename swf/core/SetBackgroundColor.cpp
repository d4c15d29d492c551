/*
 * Passes the stored colour to the target after refreshing its alpha.
 */
#include "swf/core/SetBackgroundColor.h"

#include "swf/core/Character.h"

namespace swf {

void set_background_color::execute(Character* target) {
    if (!target) return;
    // Adding 0.5 rounds to nearest: an alpha of 0.5 is stored as 128.
    m_color.m_a = static_cast<uint8_t>(static_cast<int>(target->getBackgroundAlpha() * 255.0f + 0.5f));
    target->setBackgroundColor(m_color);
}

void set_background_color::executeState(Character* target) { execute(target); }

}  // namespace swf
