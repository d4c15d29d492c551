#pragma once
// Percent-encoding of URL variables, as the variable loader uses it. Both rewrite the
// string in place.

#include "swf/core/String.h"

namespace swf {

// Bytes 0x80-0xFF and the characters $&+,/:=?@ space "<>#%{}|\^~[]` become "%" and two
// lower-case hex digits; every other byte is copied.
void encodeURL(String* text);
// "+" becomes a space and "%" with two hex digits the byte they spell (a zero byte is
// dropped); any other "%" is kept as it is.
void decodeURL(String* text);

}  // namespace swf
