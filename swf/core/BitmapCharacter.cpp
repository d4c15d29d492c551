/*
 * Draws a bitmap as a rectangle settled at construction: the constructor picks the bound, lays its
 * corners out as four points, and display hands those points to the render handler with the
 * instance's transforms. Hit tests and getBound read the same bound, so the area drawn and the
 * area hit agree.
 */
#include "swf/core/BitmapCharacter.h"

#include <cstdint>

#include "swf/core/Character.h"
#include "swf/core/TypeIds.h"
#include "swf/runtime/BitmapInfo.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

BitmapCharacter::BitmapCharacter(Player* player, BitmapInfo* bitmap, const Rect* bound)
    : BitmapCharacterDef(player), m_bitmap(bitmap) {
    if (bound)
        m_bound = *bound;
    else if (bitmap)
        m_bound = Rect(0, static_cast<float>(bitmap->getWidth()), 0, static_cast<float>(bitmap->getHeight()));
    const float quad[8] = {m_bound.m_x_min, m_bound.m_y_min, m_bound.m_x_max, m_bound.m_y_min,
                           m_bound.m_x_min, m_bound.m_y_max, m_bound.m_x_max, m_bound.m_y_max};
    for (int i = 0; i < 8; ++i) m_quad[i] = quad[i];
}

BitmapCharacter::~BitmapCharacter() {
    // The count stays 0 unless holdPixelBytes was called, so a placeholder bitmap returns nothing
    // to the budget.
    if (Player* player = getPlayer()) player->getPixelBudget().giveBack(m_pixelBytes);
}

bool BitmapCharacter::is(int typeId) const { return typeId == AS_BITMAP_DEF || CharacterDef::is(typeId); }

void BitmapCharacter::getBound(Rect* bound) {
    if (bound) *bound = m_bound;
}

bool BitmapCharacter::pointTestLocal(float x, float y) {
    return m_bound.m_x_min <= x && x <= m_bound.m_x_max && m_bound.m_y_min <= y && y <= m_bound.m_y_max;
}

BitmapInfo* BitmapCharacter::getBitmapInfo() { return m_bitmap.get_ptr(); }

void BitmapCharacter::display(Character* instance) {
    RenderHandler* handler = getRenderHandler();
    if (!handler || !instance) return;
    // Corners 1 and 2 are shared, so the triangles meet along the diagonal from (xmax, ymin) to
    // (xmin, ymax).
    static const uint16_t s_indices[6] = {0, 1, 2, 1, 2, 3};
    handler->setMatrix(instance->getWorldMatrix());
    handler->setCxForm(instance->getWorldCxForm());
    handler->fillStyleBitmap(0, m_bitmap.get_ptr(), Matrix::identity, 1);
    handler->drawTriangleList(m_quad, nullptr, 4, s_indices, 6);
}

}  // namespace swf
