/*
 * Carries a StartSound record from loading to playback: reading keeps the sample's handler id and
 * the playback settings, and executing passes them to the installed sound handler.
 */
#include "swf/core/StartSoundTag.h"

#include "swf/core/SoundHandler.h"
#include "swf/core/SoundSample.h"

namespace swf {

void start_sound_tag::read(Stream* in, int, MovieDefinitionSub*, const SoundSample* sample) {
    if (sample) m_handlerId = static_cast<uint16_t>(sample->getSoundHandlerId());
    sound_info info;
    info.read(in);
    m_stopPlayback = info.m_stopPlayback;
    // Without a loop field in the record the count stays 0.
    if (info.m_hasLoops) m_loopCount = info.m_loopCount;
    if (info.m_hasEnvelope) m_envelopes = info.m_envelopes;
}

void start_sound_tag::execute(Character*) {
    SoundHandler* handler = getInstalledSoundHandler();
    if (!handler) return;
    if (m_stopPlayback)
        handler->stopSound(m_handlerId);
    else
        handler->playSound(m_handlerId, m_loopCount);
}

}  // namespace swf
