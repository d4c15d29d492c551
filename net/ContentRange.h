#pragma once
// The byte span a "Content-Range" value names ("bytes 100-149/1000": first 100, last 149),
// as the server wrote it. Both downloaders check a range answer with it.

#include <cstdint>
#include <string>

struct ContentRangeSpan {
    // The server's texts of the two bounds, kept as far as they were read.
    std::string firstText;
    std::string lastText;
    uint64_t first = 0;
    uint64_t last = 0;
};

// False when the value does not have that shape or a bound is no unsigned decimal.
bool parseContentRange(const std::string& value, ContentRangeSpan& span);
