#include "swf/runtime/Root.h"

#include "swf/core/Character.h"
#include "swf/runtime/Player.h"
#include "swf/core/TypeIds.h"

namespace swf {

Root::Root(Player* player) : m_player(player) {
    if (player) player->setRoot(this);
}

Root::~Root() = default;

void Root::setRootMovie(Character* movie) { m_rootMovie = movie; }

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
    m_listener.alive();
    m_localConnections.alive();
    if (ASObject* stage = getStage()) stage->thisAlive();
    if (ASObject* global = player->getGlobal()) global->thisAlive();
}

}  // namespace swf
