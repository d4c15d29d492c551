// libFuzzer target: Ogg Vorbis files through the header checks and stb_vorbis (parse,
// decode, seek, loop). Seeded with files whose codebooks once took seconds to build.

#include <memory>

#include "tests/zun/src/fuzz/DecoderFuzz.h"
#include "zun/src/DecoderStbVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<zun::DecoderInterface> decoder(zun::DecoderStbVorbisFactory(nullptr));
    if (decoder) zunfuzz::ExerciseDecoder(*decoder, data, size);
    return 0;
}
