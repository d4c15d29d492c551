#include "swf/lib/ASMovieClip.h"

#include "swf/core/FunctionCall.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/ASStage.h"
#include "swf/runtime/Player.h"

namespace swf {

namespace {

ASObject* newScriptClip(Player* player) {
    if (!player) return nullptr;
    return player->createSpriteInstance(createEmptyMovie(player), nullptr, nullptr, 0);
}

void executeFirstFrame(const FunctionCall& call) {
    if (!call.thisPtr || !call.thisPtr->is(AS_SPRITE)) return;
    static_cast<Character*>(call.thisPtr)->executeFrameTags(0, false);
}

}  // namespace

ASObject* ASGenericCharacter::newOp(Player* player) { return newScriptClip(player); }

void ASGenericCharacter::init(const FunctionCall& call) { executeFirstFrame(call); }

ASObject* ASMovieClip::newOp(Player* player) { return newScriptClip(player); }

void ASMovieClip::init(const FunctionCall& call) { executeFirstFrame(call); }

}  // namespace swf
