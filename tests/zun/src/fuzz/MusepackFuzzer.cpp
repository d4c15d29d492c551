// libFuzzer target: Musepack files through libmpcdec (parse, decode, seek, loop).

#include <memory>

#include "tests/zun/src/fuzz/DecoderFuzz.h"
#include "zun/src/DecoderMPC8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<zun::DecoderInterface> decoder(zun::DecoderMPC8Factory(nullptr));
    if (decoder) zunfuzz::ExerciseDecoder(*decoder, data, size);
    return 0;
}
