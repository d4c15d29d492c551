#include "zun/src/DecoderNative.h"

namespace zun {

DecoderInterface* DecoderNativeFactory(void*) { return nullptr; }

}  // namespace zun
