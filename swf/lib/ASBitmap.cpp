/*
 * Puts the pixels of a BitmapData on the display list as a character. Assigning the data, from a
 * script member or from the constructor native, works out a rectangle and four corners from its
 * size; drawing, bounds and hit test then all read that geometry. The size is read at assignment
 * only, while the bitmap itself is fetched from the data at each display. The data is held by a
 * strong reference, which the collector's mark and clear passes must both visit.
 */
#include "swf/lib/ASBitmap.h"

#include <algorithm>

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/RenderHandler.h"

namespace swf {

namespace {

// Two triangles that share the diagonal between corners 1 and 2. The numbers are positions in
// m_quad, so its corner order and this table must change together.
const uint16_t kQuadIndices[] = {0, 1, 2, 1, 2, 3};

}  // namespace

ASBitmap::ASBitmap(Player* player) : Character(player, nullptr, 0, AS_BITMAP) { setNeedsAdvance(false); }

ASBitmap::~ASBitmap() { m_bitmapData = nullptr; }

bool ASBitmap::is(int typeId) const { return typeId == AS_BITMAP || Character::is(typeId); }

bool ASBitmap::setStandardMember(as_standard_member member, const ASValue& value) {
    if (member != M_BITMAP_DATA) return Character::setStandardMember(member, value);
    setBitmapData(toBitmapData(value));
    return true;
}

bool ASBitmap::getStandardMember(as_standard_member member, ASValue* result) {
    if (member != M_BITMAP_DATA) return Character::getStandardMember(member, result);
    result->setObject(m_bitmapData.get_ptr());
    return true;
}

void ASBitmap::clearRefs(int epoch) {
    Character::clearRefs(epoch);
    if (m_bitmapData && m_bitmapData->getEpoch() < epoch) m_bitmapData = nullptr;
}

void ASBitmap::thisAlive() {
    if (!beginMark()) return;
    markReferences();
    markListeners();
    // The reference is this class's own field, so it has to be passed on here, before endMark.
    if (m_bitmapData) m_bitmapData->thisAlive();
    endMark();
}

void ASBitmap::setBitmapData(ASBitmapData* data) {
    if (data == m_bitmapData.get_ptr()) return;
    m_bitmapData = data;
    const float width = data ? static_cast<float>(data->getWidth()) : 0.0f;
    const float height = data ? static_cast<float>(data->getHeight()) : 0.0f;
    // The comparisons with 0 keep each minimum at or below its maximum. A 100 x 50 bitmap gives x
    // 0 to 100 and y 0 to 50; no data gives four zeros.
    m_rect = Rect(std::min(0.0f, width), std::max(0.0f, width), std::min(0.0f, height), std::max(0.0f, height));
    m_quad[0] = Point(m_rect.m_x_min, m_rect.m_y_min);
    m_quad[1] = Point(m_rect.m_x_max, m_rect.m_y_min);
    m_quad[2] = Point(m_rect.m_x_min, m_rect.m_y_max);
    m_quad[3] = Point(m_rect.m_x_max, m_rect.m_y_max);
    invalidateRenderCache();
}

Character* ASBitmap::getTopmostMouseEntity(float x, float y) {
    Point local;
    // The rectangle is in the bitmap's own coordinates, so the point is brought there first. For a
    // bitmap moved by (10, 10), the point (30, 15) is tested as (20, 5).
    getMatrix().transformByInverse(&local, Point(x, y));
    const bool inside = local.m_x >= m_rect.m_x_min && local.m_x <= m_rect.m_x_max && local.m_y >= m_rect.m_y_min &&
                        local.m_y <= m_rect.m_y_max;
    return inside ? this : nullptr;
}

bool ASBitmap::hitTest(float x, float y, bool) { return getTopmostMouseEntity(x, y) != nullptr; }

void ASBitmap::display() {
    if (!isVisible() || !m_bitmapData) return;
    // Must come before the stored world matrix is read, for culling as well as for drawing.
    updateMatrices();
    RenderHandler* handler = getRenderHandler();
    if (!handler) return;
    Player* player = getPlayer();
    if (player && player->isCullingEnabled()) {
        // A copy, because transform changes the rectangle it is given and m_rect must stay in
        // local coordinates.
        Rect onScreen = m_rect;
        getStoredWorldMatrix().transform(&onScreen);
        if (!handler->isVisible(onScreen)) return;
    }
    handler->setMatrix(getStoredWorldMatrix());
    handler->setCxForm(getStoredWorldCxForm());
    handler->fillStyleBitmap(0, m_bitmapData->getBitmapInfo(), Matrix::identity, 1);
    handler->drawTriangleList(m_quad, nullptr, 4, kQuadIndices, 6);
}

void ASBitmap::getBound(Rect* bound) {
    if (!bound) return;
    *bound = m_rect;
    getMatrix().transform(bound);
}

ASObject* ASBitmap::newOp(Player* player) { return new ASBitmap(player); }

void ASBitmap::init(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_BITMAP)) return;
    static_cast<ASBitmap*>(call.thisPtr)->setBitmapData(call.nargs > 0 ? toBitmapData(call.arg(0)) : nullptr);
}

}  // namespace swf
