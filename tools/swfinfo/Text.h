#pragma once
// The small text helpers of swfinfo's reports.

#include <string>

namespace swfinfo {

// printf into a string of at most 511 characters.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The text without the line ends at its end.
std::string withoutLineEnd(const char* text);

}  // namespace swfinfo
