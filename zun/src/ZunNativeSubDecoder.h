#pragma once
// The segment sequencer of native interactive music. The engine only needs its teardown
// hook: Clean() frees the decoding buffers all sequencers share.

namespace zun {

class ZunNativeSubDecoder {
public:
    // Called once when the engine shuts down, after every source is gone.
    static void Clean();
};

}  // namespace zun
