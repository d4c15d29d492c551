// The String function of ActionScript 2, the String constructor of ActionScript 3 and the
// natives of the string method table. Strings are values, not objects: a method's
// receiver is the text its this value holds. Positions and counts are in characters (code
// points of the UTF-8 text); searches compare bytes.

#include <cstring>

#include "swf/core/ASEnvironment.h"
#include "swf/core/ASString.h"
#include "swf/core/ASValue.h"
#include "swf/core/FunctionCall.h"
#include "swf/core/Nan.h"
#include "swf/core/Utf8.h"
#include "swf/lib/ASArray.h"
#include "swf/lib/NativeArgs.h"
#include "swf/lib/TextBuilder.h"

namespace swf {

namespace {

// Returns a reference, so the fallback has to be a static string. Otherwise the text belongs to
// the this value and is valid as long as that is.
const String& receiverOf(const FunctionCall& call) {
    static const String s_empty;
    return call.thisValue ? call.thisValue->toString() : s_empty;
}

// Walks the whole text, since characters have one to four bytes. The callers therefore keep the
// count in a local.
int charCount(const String& text) { return String::charCountUTF8(text.c_str(), text.length()); }

// The byte offset of character `index`; the text's length when it has fewer characters.
int byteOffsetOf(const String& text, int index) {
    // Decodes from the start, so the cost grows with the index. In "aéb" index 2 is byte 3,
    // because é takes two bytes.
    const char* start = text.c_str();
    const char* cursor = start;
    for (int i = 0; i < index; ++i) {
        if (decodeNextUnicodeCharacter(&cursor) == 0) break;
    }
    return static_cast<int>(cursor - start);
}

// The character position of a byte offset that starts a character.
int charPositionOf(const String& text, int offset) { return String::charCountUTF8(text.c_str(), offset); }

// The byte length of the character at the offset (1 at the end, so that a scan moves on).
int charLengthAt(const char* text) {
    // Scans step by this length, which keeps them on character boundaries in texts with multi-byte
    // characters.
    const char* cursor = text;
    if (decodeNextUnicodeCharacter(&cursor) == 0) return 1;
    return static_cast<int>(cursor - text);
}

int clampTo(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

void setText(const FunctionCall& call, const String& text) { call.result->setString(text); }

}  // namespace

void ASString::ctor(const FunctionCall& call) {
    if (call.nargs != 1) {
        call.result->setString("");
        return;
    }
    // The buffer has to live until setString has taken the text, since the conversion may have
    // been made in it.
    String text;
    call.result->setString(call.arg(0).toString(text));
}

void ASString::init(const FunctionCall& call) { ctor(call); }

void ASString::length(const FunctionCall& call) { call.result->setDouble(charCount(receiverOf(call))); }

void ASString::toString(const FunctionCall& call) { setText(call, receiverOf(call)); }

void ASString::fromCharCode(const FunctionCall& call) {
    TextBuilder text("String's fromCharCode");
    // Each argument is one character code, taken modulo 2^32: 65 and 66 make "AB". The loop ends
    // as soon as the builder fails, and the result is then left untouched.
    for (int i = 0; i < call.nargs && !text.failed(); ++i) text.appendChar(as2::toUint32(native::number(call, i)));
    String made;
    if (text.finish(made)) setText(call, made);
}

void ASString::charCodeAt(const FunctionCall& call) {
    const String& text = receiverOf(call);
    const int index = native::integer(call, 0);
    // The index is compared with the character count, not the byte length. Outside the text the
    // answer is NaN.
    if (index < 0 || index >= charCount(text)) {
        call.result->setDouble(getNAN());
        return;
    }
    call.result->setDouble(text.charAtUTF8(index));
}

void ASString::charAt(const FunctionCall& call) {
    const String& text = receiverOf(call);
    const int index = native::integer(call, 0);
    // Outside the text the result is left as it was, where charCodeAt stores NaN.
    if (index < 0 || index >= charCount(text)) return;
    setText(call, text.substringUTF8(index, index + 1));
}

void ASString::concat(const FunctionCall& call) {
    TextBuilder text("String's concat");
    text.append(receiverOf(call));
    // One buffer serves the arguments in turn, so each text must be appended before the next
    // conversion overwrites it.
    String buffer;
    for (int i = 0; i < call.nargs && !text.failed(); ++i) text.append(native::text(call, i, buffer));
    String made;
    if (text.finish(made)) setText(call, made);
}

void ASString::indexOf(const FunctionCall& call) {
    if (call.nargs < 1) {
        call.result->setDouble(-1);
        return;
    }
    const String& text = receiverOf(call);
    const String& search = native::heldText(call, 0);
    // The start is clamped first, so the byte offset below stays inside the text and a negative
    // start searches from the beginning.
    const int start = clampTo(call.nargs >= 2 ? native::integer(call, 1) : 0, 0, charCount(text));
    const char* from = text.c_str() + byteOffsetOf(text, start);
    const char* found = std::strstr(from, search.c_str());
    if (!found) {
        call.result->setDouble(-1);
        return;
    }
    // Bytes between the start and the match are turned into characters. For "naïve".indexOf("v",
    // 1) the search starts at byte 1 and matches at byte 4. The three bytes between are the two
    // characters "aï", so the answer is 1 + 2 = 3.
    call.result->setDouble(start + String::charCountUTF8(from, static_cast<int>(found - from)));
}

void ASString::lastIndexOf(const FunctionCall& call) {
    if (call.nargs < 1) {
        call.result->setDouble(-1);
        return;
    }
    const String& text = receiverOf(call);
    const String& search = native::heldText(call, 0);
    const int count = charCount(text);
    // An empty search text has to leave here, because it would match at every position, the end
    // included, and the loop below would step past the terminator.
    if (search.length() == 0) {
        call.result->setDouble(count);
        return;
    }
    // The start is the lowest position looked at; overlapping matches count.
    const int start = clampTo(call.nargs >= 2 ? native::integer(call, 1) : 0, 0, count);
    const char* base = text.c_str();
    const char* from = base + byteOffsetOf(text, start);
    const char* last = nullptr;
    // The search resumes one character after each match, not after the whole match. In "aaa" the
    // text "aa" is found at 0 and then at 1, so the answer is 1.
    while (const char* found = std::strstr(from, search.c_str())) {
        last = found;
        from = found + charLengthAt(found);
    }
    call.result->setDouble(last ? charPositionOf(text, static_cast<int>(last - base)) : -1);
}

void ASString::slice(const FunctionCall& call) {
    const String& text = receiverOf(call);
    const int n = charCount(text);
    int64_t start = 0;
    int64_t end = n;
    // Negative positions count from the end: "hello".slice(-3, -1) becomes 2 to 4 and gives "ll".
    if (call.nargs >= 1) {
        start = native::integer(call, 0);
        if (start < 0) start += n;
    }
    if (call.nargs >= 2) {
        end = native::integer(call, 1);
        if (end < 0) end += n;
    }
    // The clamps follow the conversion of negative positions, since one far below zero is still
    // negative after n is added. The end is compared with the start last, when the start is final,
    // so a reversed range becomes empty and is not swapped.
    if (start > n) start = n;
    if (end > n) end = n;
    if (start < 0) start = 0;
    if (end < start) end = start;
    setText(call, text.substringUTF8(static_cast<int>(start), static_cast<int>(end)));
}

void ASString::substr(const FunctionCall& call) {
    if (call.nargs < 1) return;
    const String& text = receiverOf(call);
    const int n = charCount(text);
    const int start = clampTo(native::integer(call, 0), 0, n);
    const int count = call.nargs >= 2 ? clampTo(native::integer(call, 1), 0, n) : n;
    // The sum is formed in 64 bits for the comparison, and the int sum is evaluated just when it
    // fits within n. "hello".substr(3, 4) reaches 7, is cut to 5 and gives "lo".
    const int end = static_cast<int>(int64_t(start) + count > n ? n : start + count);
    // An empty range leaves the result untouched.
    if (start >= end) return;
    setText(call, text.substringUTF8(start, end));
}

void ASString::substring(const FunctionCall& call) {
    const String& text = receiverOf(call);
    const int n = charCount(text);
    int start = call.nargs >= 1 ? native::integer(call, 0) : 0;
    if (start > n) start = n;
    if (start < 1) start = 0;
    const int end = call.nargs >= 2 ? clampTo(native::integer(call, 1), 0, n) : n;
    // Reversed positions are exchanged, unlike in slice: "hello".substring(4, 1) gives characters
    // 1 to 4, "ell".
    setText(call, start <= end ? text.substringUTF8(start, end) : text.substringUTF8(end, start));
}

void ASString::split(const FunctionCall& call) {
    const String& text = receiverOf(call);
    const String& delimiter = native::heldText(call, 0);
    // Without a limit every piece is kept: the empty text split by a delimiter is one
    // empty element.
    const int64_t limit = call.nargs >= 2 ? native::integer(call, 1) : INT64_MAX;
    // The array is held here while pieces are pushed, and the result takes it at the end.
    smart_ptr<ASArray> pieces(createArray(call.env ? call.env->getPlayer() : nullptr));
    if (!pieces) return;
    // Adds a piece unless the array's bound or the limit stops the split.
    auto add = [&](const char* from, int length) {
        if (pieces->size() >= limit || !pieces->mayGrowTo(int64_t(pieces->size()) + 1)) return false;
        pieces->push(ASValue(String(from, length)));
        return pieces->size() < limit;
    };

    const char* base = text.c_str();
    const int length = text.length();
    // An empty delimiter cuts the text into its characters, so a multi-byte character stays in one
    // piece.
    if (limit > 0 && delimiter.length() == 0) {
        for (int at = 0; at < length;) {
            const int size = charLengthAt(base + at);
            if (!add(base + at, size)) break;
            at += size;
        }
    } else if (limit > 0) {
        const int width = delimiter.length();
        // pieceStart is the byte where the current piece began, and at is the byte being examined.
        // Whatever lies between them when a delimiter or the end is reached becomes a piece.
        int pieceStart = 0;
        int at = 0;
        for (;;) {
            if (at >= length) {
                add(base + pieceStart, length - pieceStart);
                break;
            }
            // The comparison ends at the text's terminator, so a delimiter longer than what is
            // left does not read beyond it.
            if (std::strncmp(base + at, delimiter.c_str(), size_t(width)) != 0) {
                at += charLengthAt(base + at);
                continue;
            }
            if (!add(base + pieceStart, at - pieceStart)) break;
            at += width;
            pieceStart = at;
            // A delimiter at the very end is followed by one more, empty piece: "a,b," gives "a",
            // "b" and an empty text.
            if (at >= length) {
                add(base + at, 0);
                break;
            }
        }
    }
    call.result->setObject(pieces.get_ptr());
}

void ASString::toLowerCase(const FunctionCall& call) { setText(call, receiverOf(call).toLowerUTF8()); }

void ASString::toUpperCase(const FunctionCall& call) { setText(call, receiverOf(call).toUpperUTF8()); }

}  // namespace swf
