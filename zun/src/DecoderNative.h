#pragma once
// Decoder type 4: the native interactive-music container. Until that decoder exists the
// factory makes nothing, so a load with type 4 fails as one with an empty entry does.

namespace zun {

class DecoderInterface;

// The registered factory; the parameter is not used.
DecoderInterface* DecoderNativeFactory(void* params);

}  // namespace zun
