#pragma once
// A sound of a movie (DefineSound): the sound handler's handle for its samples. Samples
// exist only while a sound handler is installed, which this system never does, so movie
// sounds are read past and never played.

#include "swf/core/CharacterDef.h"

namespace swf {

class SoundSample : public CharacterDef {
public:
    // -1: the sound handler holds no samples for it.
    SoundSample(Player* player, int soundHandlerId) : CharacterDef(player), m_soundHandlerId(soundHandlerId) {}
    // Asks the installed handler, when there is one, to delete the sound.
    ~SoundSample() override;

    bool is(int typeId) const override;
    int getSoundHandlerId() const { return m_soundHandlerId; }

private:
    int m_soundHandlerId;
};

}  // namespace swf
