/*
 * Gathers pieces of text in a growing byte array and copies them into a String at the end. A piece
 * that would pass the limit puts the builder in a failed state it does not leave, so a caller may
 * append without checking and test only finish. The budget is charged once, in finish.
 */
#include "swf/lib/TextBuilder.h"

#include <cstring>

#include "swf/core/Log.h"
#include "swf/vm/ActionRunState.h"
#include "swf/vm/ExecutionLimits.h"

namespace swf {

bool TextBuilder::append(const char* text, int length) {
    if (m_failed) return false;
    if (!text || length <= 0) return true;
    // Added in 64 bits, so the sum cannot overflow an int before it is compared.
    const int64_t total = int64_t(m_bytes.size()) + length;
    const int start = m_bytes.size();
    if (total > kScriptStringLengthLimit || !m_bytes.resize(static_cast<int>(total))) {
        m_failed = true;
        if (ActionRunState::current().firstFault(FAULT_TEXT_LIMIT))
            logError("error: %s would make a text of more than %d bytes; it is not built\n", m_what,
                     kScriptStringLengthLimit);
        return false;
    }
    std::memcpy(m_bytes.data() + start, text, size_t(length));
    return true;
}

bool TextBuilder::appendChar(uint32_t code) {
    if (code == 0) return !m_failed;
    String encoded;
    encoded.appendWideChar(code);
    return append(encoded);
}

bool TextBuilder::finish(String& out) {
    if (m_failed) return false;
    // The division rounds down: a text shorter than kScriptCopyBytesPerInstruction is charged 0.
    if (!ActionRunState::current().spendIfRunning(m_bytes.size() / kScriptCopyBytesPerInstruction)) return false;
    const int length = m_bytes.size();
    out.resize(length);
    if (length > 0) std::memcpy(out.data(), m_bytes.data(), size_t(length));
    return true;
}

}  // namespace swf
