#include "swf/core/SoundSample.h"

#include "swf/core/TypeIds.h"

namespace swf {

bool SoundSample::is(int typeId) const { return typeId == AS_SOUND_SAMPLE || CharacterDef::is(typeId); }

}  // namespace swf
