#include "swf/lib/ASSprite.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/SpriteDefinition.h"
#include "swf/runtime/Player.h"
#include "swf/runtime/Root.h"

namespace swf {

void ASSprite::ctor(const FunctionCall& call) {
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    if (!player) return;
    Root* root = player->getRoot();
    Character* rootMovie = root ? root->getRootMovie() : nullptr;
    Character* clip = player->createSpriteInstance(new SpriteDefinition(player, nullptr), rootMovie, rootMovie, 0);
    call.result->setObject(clip);
}

}  // namespace swf
