/*
 * Ties a stage root to its player and movie, marks what a collection must keep, and records the
 * camera, mouse and drag state that other code reads back. During construction the player learns
 * of its new root first, then the definition is stored, and size, camera, viewport and frame
 * period are derived from it. BitmapData objects with draws to render wait in one table until the
 * display pass takes them, and a collection marks them meanwhile. There is a single drag record,
 * so starting a drag ends the previous one.
 */
#include "swf/runtime/Root.h"

#include <cmath>

#include "platform/engine/ScriptEngine.h"
#include "swf/core/Character.h"
#include "swf/core/MovieDefImpl.h"
#include "swf/core/Rect.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASBitmapData.h"
#include "swf/runtime/Player.h"

namespace swf {

Root::Root(Player* player) : m_loaderManager(player), m_player(player) {
    if (player) player->setRoot(this);
}

Root::Root(Player* player, MovieDefImpl* movie) : Root(player) {
    m_movie = movie;
    if (!movie) return;
    // The definition must be stored by now: getFrameRect and getFrameRate read it in the calls
    // below.
    setMovieSize(static_cast<int>(movie->getWidthPixels()), static_cast<int>(movie->getHeightPixels()));
    setCameraFOV(55.0f);
    setDisplayViewport(0, 0, movie->getWidthPixels(), movie->getHeightPixels(), SCALE_EXACTFIT);
    m_framePeriod = 1.0f / getFrameRate();
}

// A userdata a script kept of the root now holds null.
Root::~Root() { engine::scriptObjectEnded(this); }

void Root::setRootMovie(Character* movie) { m_rootMovie = movie; }

// For ActionScript 3 the type check lets callers such as setDisplayViewport cast a non-null result
// to Character.
ASObject* Root::getStage() const {
    Player* player = getPlayer();
    if (!player || !player->isAS3()) return m_rootMovie.get_ptr();
    ASObject* stage = player->getStage();
    return stage && stage->is(AS_CHARACTER) ? stage : nullptr;
}

void Root::beginCollection() {
    Player* player = getPlayer();
    if (!player) return;
    player->setAsGarbage();
    player->markPinned();
    m_listener.alive();
    m_localConnections.alive();
    player->getAS3Engine().alive();
    if (ASObject* stage = getStage()) stage->thisAlive();
    // The player's own Stage object (an ActionScript 2 movie's stage is its root movie).
    if (ASObject* stage = player->getStage()) stage->thisAlive();
    if (ASObject* global = player->getGlobal()) global->thisAlive();
    for (auto it = m_pendingBitmapData.begin(); it != m_pendingBitmapData.end(); ++it) {
        if (ASBitmapData* pending = it->second.get_ptr()) pending->thisAlive();
    }
}

void Root::notifyBitmapDataRendering(ASBitmapData* bitmapData) {
    // Keyed by address, so a repeated notice keeps one entry; the held reference stops that
    // address from being reused while it is a key.
    if (bitmapData) m_pendingBitmapData[bitmapData] = bitmapData;
}

void Root::setCameraFOV(float fov) {
    m_cameraFOV = fov;
    const double angle = double(fov) * 3.14159265358979323846 * 0.5 / 180.0;
    // Whole pixels, as in the size beginDisplay gives the render handler. A right edge of 550 with
    // a 55 degree field of view gives 550 / tan(27.5 degrees), about 1057.
    const float right = std::trunc(getFrameRect().m_x_max);
    m_cameraDistance = static_cast<float>(double(right) / std::tan(angle));
}

void Root::notifyMouseState(int x, int y, int buttons) {
    m_mouseX = x;
    m_mouseY = y;
    m_mouseButtons = buttons;
}

void Root::getMouseState(int* x, int* y, int* buttons) const {
    if (x) *x = m_mouseX;
    if (y) *y = m_mouseY;
    if (buttons) *buttons = m_mouseButtons;
}

void Root::startDrag(Character* character, bool lockCenter, bool bounded, const Rect& bounds) {
    stopDrag();
    Character::DragState& state = m_dragState;
    state.m_character = character;
    state.m_lockCenter = lockCenter;
    state.m_bounded = bounded;
    state.m_xMin = bounds.m_x_min;
    state.m_yMin = bounds.m_y_min;
    state.m_xMax = bounds.m_x_max;
    state.m_yMax = bounds.m_y_max;
    // The first drag step takes the offset anew.
    state.m_offsetTaken = false;
    if (character) character->notifyNeedAdvance();
}

// Only the dragged object goes; the rest of the record stays for whoever reads it.
void Root::stopDrag() { m_dragState.m_character = nullptr; }

}  // namespace swf
