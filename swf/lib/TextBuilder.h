#pragma once
// Builds the long texts of the natives (joins, concatenations, character lists) in one
// buffer that grows by half again, where a String would copy itself at every append. A
// text may not pass kScriptStringLengthLimit: past it the builder takes no more pieces,
// logs once per execution, and finish answers false so that the caller builds nothing.
// The finished text costs the execution's budget as copying it would.

#include <cstdint>

#include "swf/core/Array.h"
#include "swf/core/String.h"

namespace swf {

class TextBuilder {
public:
    // `what` names the native in the log line.
    explicit TextBuilder(const char* what) : m_what(what) {}

    // False once the text passed the limit (the piece is not taken).
    bool append(const char* text, int length);
    bool append(const String& text) { return append(text.c_str(), text.length()); }
    // A code point in UTF-8; 0 appends nothing.
    bool appendChar(uint32_t code);

    bool failed() const { return m_failed; }
    int length() const { return m_bytes.size(); }

    // The text into `out`, charged to the budget. False, `out` untouched, when the text
    // passed the limit or the charge spent the budget.
    bool finish(String& out);

private:
    array<char> m_bytes;
    const char* m_what;
    bool m_failed = false;
};

}  // namespace swf
