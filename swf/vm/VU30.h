#pragma once
// The variable-length unsigned operand of ActionScript 3 bytecode: seven value bits per
// byte, least significant group first, bit 0x80 set while another byte follows. At most
// five bytes are read; the fifth is shifted left by 28 and its bits beyond 32 are lost,
// so a value with bit 31 set reads as a negative int.

namespace swf {

// Decodes the operand at p into out and returns the number of bytes it took (1 to 5).
// The bytes are trusted to hold a whole operand.
int readVU30(int& out, const unsigned char* p);

// The same within [p, end): returns 0, with out set to 0, when the operand runs past end.
int readVU30(int& out, const unsigned char* p, const unsigned char* end);

}  // namespace swf
