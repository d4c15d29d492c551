/*
 * Reads style rules with plain C string searches, in two levels. parse cuts the text into rules,
 * each running from a dot to the first closing brace after its opening one, and parseStyle splits
 * a copied body at its colons. Nesting is not tracked.
 */
#include "swf/lib/CSSReader.h"

#include <cstring>

namespace swf {

namespace {

bool isWhite(char c) { return c == '\t' || c == ' ' || c == '\n' || c == '\r'; }

bool startsName(char c) { return c == ' ' || c == '{' || c == ',' || c == '\t' || c == '\n' || c == ';'; }

}  // namespace

void CSSReader::parse(ASStyleSheet& sheet, const char* text) {
    ASStyleSheet::StyleTable& styles = sheet.getStyles();
    // Cleared before the null test, so null text empties the sheet.
    styles.clear();
    if (!text) return;
    const char* cursor = text;
    while (*cursor) {
        if (*cursor != '.') {
            ++cursor;
            continue;
        }
        const char* open = std::strchr(cursor + 1, '{');
        if (!open) return;
        const char* close = std::strchr(open + 1, '}');
        if (!close) return;
        const char* nameEnd = open;
        while (nameEnd > cursor + 1 && isWhite(nameEnd[-1])) --nameEnd;
        const StringI name(String(cursor + 1, static_cast<int>(nameEnd - cursor - 1)));
        ASStyleSheet::Style style;
        // The copy keeps the "{", where the first property name stops, and ends before the "}", so
        // the searches in parseStyle cannot run into the next rule.
        parseStyle(style, String(open, static_cast<int>(close - open)));
        const int index = styles.find_index(name);
        // Replaced whole, not merged: ".a{x:1} .a{y:2}" leaves only y.
        if (index >= 0)
            styles.entry_at(index).second.m_properties = style.m_properties;
        else
            styles.add(name, style);
        cursor = close + 1;
    }
}

void CSSReader::parseStyle(ASStyleSheet::Style& style, const String& body) {
    const char* start = body.c_str();
    const char* colon = std::strchr(start, ':');
    while (colon) {
        const char* nameEnd = colon;
        while (nameEnd > start && isWhite(nameEnd[-1])) --nameEnd;
        const char* nameStart = nameEnd;
        while (nameStart > start && !startsName(nameStart[-1])) --nameStart;
        const char* value = colon + 1;
        while (*value == ' ') ++value;
        const char* valueEnd = std::strchr(value, ';');
        if (!valueEnd) valueEnd = value + std::strlen(value);
        style.m_properties[StringI(String(nameStart, static_cast<int>(nameEnd - nameStart)))] =
            String(value, static_cast<int>(valueEnd - value));
        // The search resumes at the ";" or the final zero, so a colon inside a value stays there:
        // "a:b:c;d:e" gives a = "b:c" and d = "e".
        colon = std::strchr(valueEnd, ':');
    }
}

}  // namespace swf
