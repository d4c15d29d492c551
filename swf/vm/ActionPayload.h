#pragma once
// Reads the payload of one action record in place. Movies are outside input: a read past
// the end of the record gives zeros and marks the payload short, and a text must end
// with its zero byte inside the record.

#include <cstdint>
#include <cstring>

namespace swf {

class ActionPayload {
public:
    ActionPayload(const unsigned char* begin, const unsigned char* end) : m_cursor(begin), m_end(end) {}

    int u8() { return static_cast<int>(take(1) ? m_cursor[-1] : 0); }
    int u16() { return take(2) ? (m_cursor[-2] | (m_cursor[-1] << 8)) : 0; }
    int s16() { return static_cast<int16_t>(u16()); }

    // The zero-terminated text at the cursor, which moves past its zero byte. Without a
    // zero byte before the record ends the payload is short, `out` is the empty text and
    // false is returned.
    bool text(const char** out) {
        const void* nul = m_cursor < m_end ? std::memchr(m_cursor, 0, size_t(m_end - m_cursor)) : nullptr;
        if (!nul) {
            m_short = true;
            m_cursor = m_end;
            *out = "";
            return false;
        }
        *out = reinterpret_cast<const char*>(m_cursor);
        m_cursor = static_cast<const unsigned char*>(nul) + 1;
        return true;
    }

    bool isShort() const { return m_short; }

private:
    bool take(int count) {
        if (m_end - m_cursor < count) {
            m_short = true;
            m_cursor = m_end;
            return false;
        }
        m_cursor += count;
        return true;
    }

    const unsigned char* m_cursor;
    const unsigned char* m_end;
    bool m_short = false;
};

}  // namespace swf
