#pragma once
// How far one script may go before the player stops it. Movies are downloaded, so their
// code is outside input: an endless loop or an endless recursion must not hang the GL
// thread or run it off its stack. Both script machines count against these.

#include <cstdint>

namespace swf {

// Instructions one top-level execution may run, the code of every call it makes included.
// A frame script of a real movie stays far below it.
constexpr int64_t kScriptInstructionBudget = 10000000;

// Script calls nested inside one top-level execution.
constexpr int kScriptCallDepthLimit = 256;

}  // namespace swf
