/*
 * Keeps the counters behind a player's ceilings and answers the questions asked before a load
 * starts or a child is placed. beginAdvance opens a fresh window for the load count and takeLoad
 * spends from it. allowsChild measures depth first and the object count second, and changes
 * neither. Refusals share one bit mask through firstRefusal, which keeps the log to one line per
 * kind.
 */
#include "swf/runtime/PlayerLimits.h"

#include "swf/core/Character.h"
#include "swf/core/DisplayList.h"
#include "swf/core/Log.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASDisplayObjectContainer.h"
#include "swf/runtime/Player.h"

namespace swf {

void PlayerLimits::beginAdvance() {
    ++m_advance;
    m_loadsThisAdvance = 0;
}

bool PlayerLimits::takeLoad(const char* url) {
    if (m_loadsThisAdvance < kMaxLoadsPerAdvance) {
        ++m_loadsThisAdvance;
        return true;
    }
    if (firstRefusal(REFUSED_LOAD))
        logError("error: %d movie loads started in one advance; the load of '%s' is refused\n", kMaxLoadsPerAdvance,
                 url ? url : "");
    return false;
}

bool PlayerLimits::firstRefusal(Refusal kind) {
    const unsigned bit = 1u << kind;
    if (m_refusalsLogged & bit) return false;
    m_refusalsLogged |= bit;
    return true;
}

int clipNesting(const Character* clip) {
    int nesting = 0;
    for (const Character* c = clip; c; c = c->getParent()) ++nesting;
    return nesting;
}

int treeHeight(Character* object, int limit) {
    if (!object || limit <= 0) return 0;
    if (!object->is(AS_DISPLAY_OBJECT_CONTAINER)) return 1;
    DisplayList& list = static_cast<ASDisplayObjectContainer*>(object)->getDisplayList();
    int below = 0;
    // The scan ends once the capped answer is known: with limit 3, a child of height 2 stops it
    // and the result is 3. The shrinking limit also bounds the recursion.
    for (int i = 0; i < list.size() && below < limit - 1; ++i) {
        const int height = treeHeight(list.getCharacter(i), limit - 1);
        if (height > below) below = height;
    }
    return below + 1;
}

bool allowsChild(Character* parent, int height, int made, const char* operation, const char* object) {
    Player* player = parent ? parent->getPlayer() : nullptr;
    if (!player) return true;
    PlayerLimits& limits = player->getLimits();
    // Landing exactly on the ceiling is allowed: a parent at nesting 126 takes a child 2 levels
    // high, not one of 3.
    if (clipNesting(parent) + height > PlayerLimits::kMaxClipNesting) {
        if (limits.firstRefusal(PlayerLimits::REFUSED_NESTING))
            logError("%s: clips nested %d deep; %s not placed\n", operation, PlayerLimits::kMaxClipNesting, object);
        return false;
    }
    if (limits.getDisplayObjectCount() + made > limits.getMaxDisplayObjects()) {
        if (limits.firstRefusal(PlayerLimits::REFUSED_DISPLAY_OBJECTS))
            logError("%s: %d display objects alive; %s not placed\n", operation, limits.getMaxDisplayObjects(),
                     object);
        return false;
    }
    return true;
}

}  // namespace swf
