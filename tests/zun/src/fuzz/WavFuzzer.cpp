// libFuzzer target: WAV files through the WAV decoder (parse, decode, seek, loop).

#include "tests/zun/src/fuzz/DecoderFuzz.h"
#include "zun/src/DecoderMSWav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zun::DecoderMSWav decoder;
    zunfuzz::ExerciseDecoder(decoder, data, size);
    return 0;
}
