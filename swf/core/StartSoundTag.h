#pragma once
// StartSound (tag 15) on a timeline: plays a movie sound, or stops it, when its frame
// runs. The envelope is kept with the tag but not handed on.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/ExecuteTag.h"
#include "swf/core/SoundInfo.h"

namespace swf {

class MovieDefinitionSub;
class SoundSample;
class Stream;

class start_sound_tag : public ExecuteTag {
public:
    // The SOUNDINFO record after the sound id; the tag takes the sample's handle.
    void read(Stream* in, int tagType, MovieDefinitionSub* movie, const SoundSample* sample);
    // With a sound handler installed: stopSound when the stop flag is set, else
    // playSound with the loop count.
    void execute(Character* target) override;

    int getSoundHandle() const { return m_handlerId; }
    int getLoopCount() const { return m_loopCount; }
    bool isStop() const { return m_stopPlayback; }
    const array<sound_envelope>& getEnvelopes() const { return m_envelopes; }

private:
    uint16_t m_handlerId = 0;
    int m_loopCount = 0;
    bool m_stopPlayback = false;
    array<sound_envelope> m_envelopes;
};

}  // namespace swf
