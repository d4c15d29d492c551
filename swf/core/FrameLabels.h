#pragma once
// A timeline's frame labels: interned names (compared without regard to case) to 0-based
// frames, and the list of FrameLabel objects built from them for scripts.

#include "swf/core/Hash.h"
#include "swf/core/StringHashFunctors.h"
#include "swf/core/StringPointer.h"

namespace swf {

class ASArray;
class Player;

typedef hash<StringIPointer, int, string_pointer_hash_functor> NamedFrames;

// A new array of FrameLabel objects sorted by frame (labels of one frame in table order).
ASArray* buildFrameLabels(Player* player, const NamedFrames& labels);

}  // namespace swf
