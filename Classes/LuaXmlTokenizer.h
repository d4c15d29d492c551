#pragma once
// The tokenizer of the script module "xml": a tolerant reader that cuts a document into
// text tokens and three markers. Comments, processing instructions and declarations are
// skipped; a CDATA section is one text token of its own. It never fails: whatever it does
// not recognise is text.
//
// Tokens carry their length and the markers are a kind of their own, so text made of any
// bytes (NUL, or one of the marker bytes) stays text.

#include <cstddef>
#include <string>

class LuaXmlTokenizer {
public:
    // The markers keep the byte values the module has always used for them.
    enum Kind : unsigned char {
        Text = 0,
        ElementEnd = 27,   // "/>" or a closing tag
        ElementOpen = 28,  // "<" starting an element
        StartTagEnd = 29,  // ">" of a start tag: content follows
    };

    struct Token {
        Kind kind = Text;
        const char* data = nullptr;  // valid until the next call of next()
        size_t size = 0;
    };

    // The text must outlive the tokenizer.
    LuaXmlTokenizer(const char* text, size_t length);

    // The next token; false at the end of the text.
    bool next(Token& token);

private:
    void setPending(Kind kind, const char* data = nullptr, size_t size = 0);
    // Index of the first occurrence of pattern at or after from, or m_length.
    size_t find(size_t from, const char* pattern) const;
    bool startsWith(const char* pattern, size_t patternLength) const;
    // Handles a "<" outside quotes. Returns true when the token is complete.
    bool readLessThan(bool& returnNow, Token& token);

    const char* m_text;
    size_t m_length;
    size_t m_position = 0;
    bool m_tagMode = false;
    bool m_hasPending = false;
    Token m_pending;
    std::string m_current;
};
