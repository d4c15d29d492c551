/*
 * Cuts XML text into tokens in one forward scan. next() collects text in m_current until a blank,
 * a tag character or the end of the input completes it, while readLessThan() decides what an
 * unquoted "<" starts. A marker met while text is still being collected waits in m_pending and
 * goes out on the following call, which keeps the order. m_tagMode carries over between calls and
 * changes the meaning of blanks, quotes, "/" and ">". A start tag a with the attribute b="c d"
 * gives ElementOpen, the texts a and b="c d", then StartTagEnd.
 */
#include "Classes/LuaXmlTokenizer.h"

#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void trimTrailingBlanks(std::string& text) {
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1])) --end;
    text.resize(end);
}

}  // namespace

LuaXmlTokenizer::LuaXmlTokenizer(const char* text, size_t length) : m_text(text), m_length(length) {}

// One slot is enough, as next() empties it before it reads on.
void LuaXmlTokenizer::setPending(Kind kind, const char* data, size_t size) {
    m_hasPending = true;
    m_pending.kind = kind;
    m_pending.data = data;
    m_pending.size = size;
}

// Returning m_length for a miss lets the callers skip to the end of the text when a construct is
// never closed.
size_t LuaXmlTokenizer::find(size_t from, const char* pattern) const {
    size_t patternLength = std::strlen(pattern);
    if (from >= m_length || m_length - from < patternLength) return m_length;
    const char* hit = static_cast<const char*>(memmem(m_text + from, m_length - from, pattern, patternLength));
    return hit ? static_cast<size_t>(hit - m_text) : m_length;
}

bool LuaXmlTokenizer::startsWith(const char* pattern, size_t patternLength) const {
    return m_length - m_position >= patternLength && std::memcmp(m_text + m_position, pattern, patternLength) == 0;
}

bool LuaXmlTokenizer::readLessThan(bool& returnNow, Token& token) {
    size_t left = m_length - m_position;  // including the "<"
    // Leaves m_current alone, so the text on both sides joins: "ab", a comment, then "cd" give the
    // single token "abcd".
    if (left > 4 && startsWith("<!--", 4)) {
        size_t end = find(m_position + 4, "-->");
        m_position = end == m_length ? m_length : end + 3;
        return false;
    }
    if (left > 9 && startsWith("<![CDATA[", 9)) {
        size_t start = m_position + 9;
        size_t end = find(start, "]]>");
        m_position = end == m_length ? m_length : end + 3;
        // An empty section adds nothing.
        if (end == start) return false;
        // With no text waiting, the section goes out at once, pointing into the source; otherwise
        // the collected text must go first and the section waits. Both ways bypass m_current, so
        // blanks at the section's edges are kept.
        if (m_current.empty()) {
            token.kind = Text;
            token.data = m_text + start;
            token.size = end - start;
            returnNow = true;
            return false;
        }
        setPending(Text, m_text + start, end - start);
        return true;
    }
    char following = left > 1 ? m_text[m_position + 1] : '\0';
    if (left > 1 && (following == '!' || following == '?')) {
        size_t end = find(m_position + 2, ">");
        m_position = end == m_length ? m_length : end + 1;
        return false;
    }
    // Inside a start tag "<" is ordinary text, also before "/"; only the constructs above are
    // still recognised there.
    if (m_tagMode) {
        m_current += '<';
        ++m_position;
        return false;
    }
    if (left > 1 && following == '/') {
        // The closing tag's name is not checked: it closes the innermost element.
        setPending(ElementEnd);
        size_t end = find(m_position + 2, ">");
        m_position = end == m_length ? m_length : end + 1;
        return true;
    }
    // Only the "<" is consumed: the tag name follows as a text token read in tag mode.
    setPending(ElementOpen);
    m_tagMode = true;
    ++m_position;
    return true;
}

bool LuaXmlTokenizer::next(Token& token) {
    m_current.clear();
    // Local to the call, because an open quote keeps its token going: only the end of the text can
    // complete it before the quote closes.
    char quote = 0;
    bool complete = false;
    for (;;) {
        // Checked before the end of the text, or a marker made by the last characters would be
        // lost.
        if (m_hasPending) {
            m_hasPending = false;
            token = m_pending;
            return true;
        }
        if (m_position >= m_length) return false;

        char c = m_text[m_position];
        bool special = m_tagMode && !quote;
        switch (c) {
            case ' ':
            case '\t':
            case '\r':
            case '\n':
                // Blanks separate tokens in a tag; in content they belong to the text, except for
                // leading ones.
                if (special) {
                    if (!m_current.empty()) complete = true;
                } else if (!m_current.empty()) {
                    m_current += c;
                }
                ++m_position;
                break;
            case '"':
            case '\'':
                if (m_tagMode) {
                    // The other quote character is plain text inside a quoted value, so an
                    // apostrophe does not close a value in double quotes.
                    if (!quote)
                        quote = c;
                    else if (quote == c)
                        quote = 0;
                }
                m_current += c;
                ++m_position;
                break;
            case '/':
                if (special && m_position + 1 < m_length && m_text[m_position + 1] == '>') {
                    m_tagMode = false;
                    setPending(ElementEnd);
                    m_position += 2;
                    complete = true;
                    break;
                }
                m_current += c;
                // A lone slash ends its token, so a/b inside a tag gives "a/" and "b".
                if (special) complete = true;
                ++m_position;
                break;
            case '>':
                if (special) {
                    m_tagMode = false;
                    setPending(StartTagEnd);
                    complete = true;
                } else {
                    m_current += c;
                }
                ++m_position;
                break;
            case '<':
                if (quote) {
                    m_current += c;
                    ++m_position;
                    break;
                } else {
                    bool returnNow = false;
                    if (readLessThan(returnNow, token)) complete = true;
                    if (returnNow) return true;
                }
                break;
            default:
                m_current += c;
                ++m_position;
                break;
        }

        // When complete is set with nothing collected, only a marker is pending, and the next
        // round returns it.
        if (m_position >= m_length || (complete && !m_current.empty())) {
            trimTrailingBlanks(m_current);
            if (!m_current.empty()) {
                token.kind = Text;
                token.data = m_current.data();
                token.size = m_current.size();
                return true;
            }
            complete = false;
        }
    }
}
