/*
 * Ties a sound held by the handler to the life of its definition.
 */
#include "swf/core/SoundSample.h"

#include "swf/core/SoundHandler.h"
#include "swf/core/TypeIds.h"

namespace swf {

SoundSample::~SoundSample() {
    // The installed handler is used even when it is not active, so the deletion is still
    // requested.
    SoundHandler* handler = getInstalledSoundHandler();
    if (handler && m_soundHandlerId >= 0) handler->deleteSound(m_soundHandlerId);
}

bool SoundSample::is(int typeId) const { return typeId == AS_SOUND_SAMPLE || CharacterDef::is(typeId); }

}  // namespace swf
