/*
 * Connects a script object to a sound known to the sound handler by number. The object holds that
 * id and whether it must delete the sound itself: attachSound borrows the id of an exported
 * sample, while loadSound obtains one it then owns. Both go through clear before taking a new id,
 * so an owned sound is released exactly when it is replaced or the object dies. The handler is
 * fetched anew on each call and may be null.
 */
#include "swf/lib/ASSound.h"

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASProperty.h"
#include "swf/core/Character.h"
#include "swf/core/CharacterDef.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Log.h"
#include "swf/core/SoundHandler.h"
#include "swf/core/SoundSample.h"
#include "swf/core/TypeIds.h"
#include "swf/lib/DisplayObjectCasts.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/SharedMethods.h"
#include "swf/runtime/Player.h"
#include "swf/vm/FullUrl.h"

namespace swf {

namespace {

// Null for a call on anything but a Sound, which each method checks before it uses the object.
ASSound* soundOf(const FunctionCall& call) {
    return call.thisPtr && call.thisPtr->is(AS_SOUND) ? static_cast<ASSound*>(call.thisPtr) : nullptr;
}

}  // namespace

ASSound::ASSound(Player* player, Character* target) : ASObject(player), m_target(target) {
    static const SharedMethod kMethods[] = {
        {"attachSound", &attachSound}, {"start", &start}, {"stop", &stop},
        {"setVolume", &setVolume},     {"loadSound", &loadSound},
    };
    addSharedMethods(this, kMethods, sizeof kMethods / sizeof kMethods[0]);
    // The empty second value stands where a setter would be.
    builtinMember(StringI("position"), ASValue(new ASProperty(sharedMethod(&getPosition), ASValue())));
}

// Releases a loaded sound with the object; a borrowed one stays with its sample.
ASSound::~ASSound() { clear(); }

bool ASSound::is(int typeId) const { return typeId == AS_SOUND || ASObject::is(typeId); }

void ASSound::clear() {
    SoundHandler* handler = getSoundHandler();
    // Only an owned id may be deleted: an attached one belongs to the movie's SoundSample, which
    // other Sound objects may also name. The fields are reset even without a handler, so a second
    // clear does nothing.
    if (m_owned && m_soundId >= 0 && handler) handler->deleteSound(m_soundId);
    m_owned = false;
    m_soundId = -1;
}

void ASSound::ctor(const FunctionCall& call) {
    Character* target = nullptr;
    // Stays null when the argument is missing or does not resolve to a display object; attachSound
    // then uses the current target.
    if (call.nargs >= 1 && call.env) target = asCharacter(call.env->findTarget(call.arg(0)));
    call.result->setObject(new ASSound(call.env ? call.env->getPlayer() : nullptr, target));
}

void ASSound::attachSound(const FunctionCall& call) {
    ASSound* sound = soundOf(call);
    if (!sound) return;
    if (call.nargs < 1) {
        logError("attach sound needs one argument\n");
        return;
    }
    Character* clip = sound->m_target.get_ptr();
    // The fallback is chosen at the time of the call, so a Sound without a target can look in
    // different movies from one attachSound to the next.
    if (!clip && call.env) clip = call.env->get_target();
    if (!clip) return;
    CharacterDef* def = clip->findExportedResource(native::heldText(call, 0));
    if (!def) return;
    if (!def->is(AS_SOUND_SAMPLE)) {
        logError("sound sample is NULL\n");
        return;
    }
    const int id = static_cast<SoundSample*>(def)->getSoundHandlerId();
    // All checks lie before this point, so a failed attachSound leaves the earlier sound in place.
    sound->clear();
    sound->m_soundId = id;
    sound->m_owned = false;
}

void ASSound::start(const FunctionCall& call) {
    ASSound* sound = soundOf(call);
    SoundHandler* handler = getSoundHandler();
    if (!sound || !handler) return;
    const int loops = call.nargs >= 2 ? native::integer(call, 1) : 0;
    // The id is passed on as it is, including -1 when no sound is named.
    handler->playSound(sound->m_soundId, loops);
}

void ASSound::stop(const FunctionCall& call) {
    ASSound* sound = soundOf(call);
    SoundHandler* handler = getSoundHandler();
    if (sound && handler) handler->stopSound(sound->m_soundId);
}

void ASSound::setVolume(const FunctionCall& call) {
    ASSound* sound = soundOf(call);
    if (!sound) return;
    if (call.nargs < 1) {
        logError("set volume of sound needs one argument\n");
        return;
    }
    const int volume = native::integer(call, 0);
    // A value outside the range is dropped, not clamped: 150 leaves the volume as it was.
    if (volume < 0 || volume > 100) return;
    // The volume is set by sound id alone, so Sound objects that name the same sample share it.
    if (SoundHandler* handler = getSoundHandler()) handler->setSoundVolume(sound->m_soundId, volume);
}

void ASSound::loadSound(const FunctionCall& call) {
    ASSound* sound = soundOf(call);
    SoundHandler* handler = getSoundHandler();
    Player* player = call.env ? call.env->getPlayer() : nullptr;
    // Two arguments are required even though only the first is read.
    if (!sound || !handler || !player || call.nargs < 2) return;
    const String path = getFullURL(player->getWorkdir(), native::heldText(call, 0).c_str());
    if (path.length() == 0) return;
    // The new file is loaded before the old sound is released, so a negative id, meaning failure,
    // leaves the object with the sound it had.
    const int id = handler->loadSound(path.c_str(), 0);
    if (id < 0) return;
    sound->clear();
    sound->m_soundId = id;
    sound->m_owned = true;
}

void ASSound::getPosition(const FunctionCall& call) {
    ASSound* sound = soundOf(call);
    SoundHandler* handler = getSoundHandler();
    // Without a Sound or a handler the result stays unset.
    if (sound && handler) call.result->setDouble(handler->getSoundPosition(sound->m_soundId));
}

}  // namespace swf
