#include "zun/src/ZunNativeSubDecoder.h"

namespace zun {

void ZunNativeSubDecoder::Clean() {}

}  // namespace zun
