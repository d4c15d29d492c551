#pragma once
// A sound of a movie (DefineSound): the sound handler's id for its samples. No sound
// handler is installed in this system, so movie sounds are read past and never played.

#include "swf/core/CharacterDef.h"

namespace swf {

class SoundSample : public CharacterDef {
public:
    // -1: the sound handler holds no samples for it.
    SoundSample(Player* player, int soundHandlerId) : CharacterDef(player), m_soundHandlerId(soundHandlerId) {}

    bool is(int typeId) const override;
    int getSoundHandlerId() const { return m_soundHandlerId; }

private:
    int m_soundHandlerId;
};

}  // namespace swf
