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

// The longest text (in bytes) a script may build by joining texts; doubling a text in a
// loop would otherwise exhaust the memory within a few dozen instructions.
constexpr int kScriptStringLengthLimit = 1 << 24;

// Joining texts costs one instruction of the budget per this many bytes copied, so that
// a loop of long copies ends within the budget's time as a loop of instructions does.
constexpr int kScriptCopyBytesPerInstruction = 16;

// The most elements an array may hold. A movie names the sizes (a constructor's count, an
// index written far past the end): one instruction could otherwise ask for gigabytes. An
// array grown by a script costs the budget as copying its new elements' bytes would.
constexpr int kScriptArrayLengthLimit = 1 << 24;

}  // namespace swf
