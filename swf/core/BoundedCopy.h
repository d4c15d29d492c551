#pragma once
// Bounded string copies: every player string operation copies through these with the
// room of the target including its terminator.

namespace swf {

// Result codes of the copies.
enum { kCopyOk = 0, kCopyBadArguments = 1, kCopyTooLong = 34 };

// Bytes up to and including the terminator, at most size; 0 when size is 0.
unsigned Strnlen_s(const char* text, unsigned size);
// 34 and nothing written for a zero size or a null pointer. A source shorter than size
// is copied with its terminator (0); a longer one leaves the target empty (34).
int Strcpy_s(char* destination, unsigned size, const char* source);
// 1 and nothing written when size < count or a pointer is null. Otherwise copies up to
// count bytes or the terminator, terminating when fewer than size bytes were copied.
int Strncpy_s(char* destination, unsigned size, const char* source, unsigned count);

}  // namespace swf
