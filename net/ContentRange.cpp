/*
 * Cuts a Content-Range value at the space, the slash and the dash, and turns the two bounds into
 * numbers.
 */
#include "net/ContentRange.h"

#include <Poco/NumberParser.h>

#include <vector>

#include "Classes/StringSplit.h"

namespace {

bool parseUnsigned(const std::string& text, uint64_t& value) {
    Poco::UInt64 parsed = 0;
    if (text.empty() || !Poco::NumberParser::tryParseUnsigned64(text, parsed)) return false;
    value = parsed;
    return true;
}

}  // namespace

bool parseContentRange(const std::string& value, ContentRangeSpan& span) {
    std::vector<std::string> words = split(value, " ");
    if (words.size() < 2) return false;
    std::vector<std::string> parts = split(words[1], "/");
    if (parts.empty()) return false;
    std::vector<std::string> bounds = split(parts[0], "-");
    if (bounds.size() != 2) return false;
    // The texts are stored before they are parsed, so they are filled in even when a bound is no
    // number and the result is false.
    span.firstText = bounds[0];
    span.lastText = bounds[1];
    return parseUnsigned(bounds[0], span.first) && parseUnsigned(bounds[1], span.last);
}
