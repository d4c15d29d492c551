#pragma once
// Runs collected action blocks: the frame actions of a timeline, the condition actions of
// a button.

#include "swf/core/Array.h"

namespace swf {

class ASEnvironment;
class ActionBuffer;

// Each buffer in order, in the environment.
void executeActions(ASEnvironment* env, const array<ActionBuffer*>& buffers);

}  // namespace swf
