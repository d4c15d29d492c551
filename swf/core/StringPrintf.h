#pragma once
// printf into a new String through a 500-byte buffer: at most 499 characters survive.

#include "swf/core/String.h"

namespace swf {

String stringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace swf
