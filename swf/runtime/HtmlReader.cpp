/*
 * Turns a text field's markup into styled runs, images and line breaks. The parser walks a copy of
 * the text once, giving each stretch between tags to the field with the attributes on top of a
 * local stack. An opening tag that changes the look copies the top entry, alters the copy and
 * pushes it, so a closing tag restores the former look just by popping. Fonts are shared by
 * pointer between entries and are therefore copied before any change.
 */
#include "swf/runtime/HtmlReader.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "swf/core/TypeIds.h"
#include "swf/lib/ASStyleSheet.h"
#include "swf/render/Font.h"
#include "swf/runtime/EditTextCharacter.h"

namespace swf {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool sameName(const String& a, const char* b) { return String::stricmp(a.c_str(), b) == 0; }

// Names match without regard to case and the first duplicate wins. The pointer leads into the
// array, so it holds only while the array is unchanged.
const String* findAttribute(const array<html_reader::attribute>& attributes, const char* name) {
    for (const html_reader::attribute& each : attributes) {
        if (sameName(each.m_name, name)) return &each.m_value;
    }
    return nullptr;
}

int clampToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// "#rrggbb" read from the right, four bits a digit, up to the first non-digit (fewer than
// two digits: black); a decimal number otherwise.
Color parseColor(const String& text) {
    const char* s = text.c_str();
    uint32_t rgb = 0;
    if (*s == '#') {
        int digits = 0;
        for (++s; *s; ++s, ++digits) {
            const char c = *s;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            // "#ff8000" gives red 255, green 128, blue 0. Short forms are not widened: "#f80" is
            // 0x000f80, so red 0, green 15, blue 128. Beyond six digits only the last six count,
            // as the return keeps the low 24 bits.
            rgb = rgb << 4 | static_cast<uint32_t>(digit);
        }
        if (digits < 2) rgb = 0;
    } else {
        // Decimal 255 is pure blue; text that is no number reads as 0, black.
        rgb = static_cast<uint32_t>(std::strtoll(s, nullptr, 10));
    }
    return Color(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 255);
}

// N% of the parent, +N or -N from the parent, or N itself when above 0; anything else
// keeps the parent's.
int parseSize(const String& text, int parent) {
    const char* s = text.c_str();
    while (isBlank(*s)) ++s;
    // Noted before strtoll, which consumes the sign: afterwards "+2" and "2" would look the same.
    const bool relative = *s == '+' || *s == '-';
    char* end = nullptr;
    const long long n = std::strtoll(s, &end, 10);
    if (end == s) return parent;
    // "150%" of a parent of 12 is 12 * 150 / 100 = 18. The percent test comes before the sign
    // test, so "+50%" of 12 is 6, not 18.
    if (*end == '%') return clampToInt(static_cast<long long>(parent) * n / 100);
    // From a parent of 12, "+2" gives 14 and "-2" gives 10.
    if (relative) return clampToInt(parent + n);
    return n > 0 ? clampToInt(n) : parent;
}

// A new font of the field's player with the current one's name and flags.
smart_ptr<Font> copyOfFont(EditTextCharacter* field, const Font* current) {
    // Outer stack entries hold the same font pointer, so changing it in place would restyle the
    // text after the closing tag too. Without a current font the new one stays as constructed.
    smart_ptr<Font> font = new Font(field->getPlayer());
    if (current) font->copyFrom(*current);
    return font;
}

// The style sheet class of a p or span tag applied to the attributes.
void applyStyle(EditTextCharacter* field, const array<html_reader::attribute>& attributes, TextAttributes* top) {
    ASObject* sheet = field->getStyleSheet();
    const String* className = findAttribute(attributes, "class");
    // The type test must come before the cast below. Without a style sheet, a class attribute or a
    // matching style, the inherited attributes stay as they are.
    if (!sheet || !sheet->is(AS_STYLESHEET) || !className) return;
    const ASStyleSheet::Style* style = static_cast<ASStyleSheet*>(sheet)->findStyle(StringI(*className));
    if (!style) return;
    // Each font property copies the font left by the one before, so family, style and weight add
    // up. Unknown properties are ignored.
    for (auto it = style->m_properties.begin(); it != style->m_properties.end(); ++it) {
        const String& name = it->first;
        const String& value = it->second;
        if (sameName(name, "font-family")) {
            top->m_font = copyOfFont(field, top->m_font.get_ptr());
            top->m_font->setName(value);
        } else if (sameName(name, "color")) {
            // Only the '#' form counts here, whereas the color attribute of a font tag also takes
            // a decimal number.
            if (value.c_str()[0] == '#') top->m_color = parseColor(value);
        } else if (sameName(name, "font-size")) {
            // An absolute size, not relative to the parent; strtoll stops at the unit, so "12px"
            // gives 12.
            top->m_size = clampToInt(std::strtoll(value.c_str(), nullptr, 10));
        } else if (sameName(name, "font-style")) {
            top->m_font = copyOfFont(field, top->m_font.get_ptr());
            // Any other value turns italics off, so a class can undo an enclosing i tag; weight
            // and decoration work the same way.
            top->m_font->setItalic(value == "italic");
        } else if (sameName(name, "font-weight")) {
            top->m_font = copyOfFont(field, top->m_font.get_ptr());
            top->m_font->setBold(value == "bold");
        } else if (sameName(name, "text-decoration")) {
            top->m_underline = value == "underline";
        }
    }
}

}  // namespace

// The tag text runs on into the rest of the markup with no terminator at length, so every scan
// here is bounded by end.
void html_reader::parse_tag(const char* tag, int length, String* name, array<attribute>* attributes) {
    const char* end = tag + length;
    const char* nameEnd = tag;
    while (nameEnd < end && !isBlank(*nameEnd)) ++nameEnd;
    // No blank in the tag: "br/" is cut at the slash to give "br". In "br /" the blank has already
    // ended the name.
    if (nameEnd == end) {
        nameEnd = tag;
        while (nameEnd < end && *nameEnd != '/') ++nameEnd;
    }
    *name = String(tag, static_cast<int>(nameEnd - tag));

    const char* p = nameEnd;
    // Each pass finds the next '=' and works outwards from it, so blanks around it are fine and
    // words without a value are skipped: in "font x size = '12'" the first pair is size and 12.
    while (p < end) {
        const char* equals = static_cast<const char*>(std::memchr(p, '=', static_cast<size_t>(end - p)));
        if (!equals) return;
        // The name: the word just before the '='.
        const char* nameStop = equals;
        while (nameStop > p && isBlank(nameStop[-1])) --nameStop;
        const char* nameStart = nameStop;
        while (nameStart > p && !isBlank(nameStart[-1])) --nameStart;
        const char* value = equals + 1;
        while (value < end && isBlank(*value)) ++value;
        if (value == end || (*value != '"' && *value != '\'')) return;
        const char quote = *value++;
        // Only the same kind of quote closes the value, so "it's" in double quotes stays whole.
        const char* close = static_cast<const char*>(std::memchr(value, quote, static_cast<size_t>(end - value)));
        // The pairs collected so far are kept.
        if (!close) return;
        attribute each;
        each.m_name = String(nameStart, static_cast<int>(nameStop - nameStart));
        each.m_value = String(value, static_cast<int>(close - value));
        attributes->push_back(each);
        // Going on past the closing quote keeps an '=' inside a value from being taken for a new
        // pair.
        p = close + 1;
    }
}

void html_reader::parse(EditTextCharacter* field) {
    if (!field) return;
    array<TextAttributes> stack;
    TextAttributes base;
    base.m_font = field->getFont();
    base.m_size = static_cast<int>(field->getFontSize());
    base.m_color = field->getTextColor();
    // This entry is never popped, so stack.back() is valid throughout.
    stack.push_back(base);

    // The text is copied: laying out may run scripts that set it again.
    const String text = field->getText();
    const char* p = text.c_str();
    bool seenParagraph = false;
    while (*p) {
        const char* open = std::strchr(p, '<');
        const int runLength = open ? static_cast<int>(open - p) : static_cast<int>(std::strlen(p));
        if (runLength > 0) field->appendText(String(p, runLength).c_str(), stack.back(), true);
        if (!open) break;
        const char* close = std::strchr(open, '>');
        if (!close) break;
        p = close + 1;
        if (open[1] == '/') {
            // The closing tag's name is not read; each one pops a single level, and the base entry
            // stays.
            if (stack.size() > 1) stack.resize(stack.size() - 1);
            continue;
        }
        const int tagLength = static_cast<int>(close - open - 1);
        // p is already past the '>', so the walk goes on with the text after the tag.
        if (tagLength > kMaxTagLength) continue;

        String name;
        array<attribute> attributes;
        parse_tag(open + 1, tagLength, &name, &attributes);
        TextAttributes top = stack.back();
        if (sameName(name, "p") || sameName(name, "span")) {
            if (sameName(name, "p")) {
                // The break goes before every paragraph but the first, so two paragraphs "a" and
                // "b" give "a", a newline, "b" and no trailing break.
                if (seenParagraph) field->appendText("\n", stack.back(), false);
                seenParagraph = true;
            }
            applyStyle(field, attributes, &top);
            // Pushed even when no style applied, so that the closing tag has a level to pop.
            stack.push_back(top);
        } else if (sameName(name, "font")) {
            if (const String* face = findAttribute(attributes, "face")) {
                top.m_font = copyOfFont(field, top.m_font.get_ptr());
                top.m_font->setName(*face);
            }
            if (const String* color = findAttribute(attributes, "color")) top.m_color = parseColor(*color);
            // top.m_size is still the enclosing size here, which makes "+2" relative to the
            // surrounding text.
            if (const String* size = findAttribute(attributes, "size")) top.m_size = parseSize(*size, top.m_size);
            stack.push_back(top);
        } else if (sameName(name, "b") || sameName(name, "i")) {
            top.m_font = copyOfFont(field, top.m_font.get_ptr());
            if (sameName(name, "b"))
                top.m_font->setBold(true);
            else
                top.m_font->setItalic(true);
            stack.push_back(top);
        } else if (sameName(name, "u")) {
            top.m_underline = true;
            stack.push_back(top);
        } else if (sameName(name, "img")) {
            const String* src = findAttribute(attributes, "src");
            const String* width = findAttribute(attributes, "width");
            const String* height = findAttribute(attributes, "height");
            // Missing attributes become an empty source and a size of 0. Neither img nor br pushes
            // a level, since they enclose no text.
            field->appendImage(src ? *src : String(), width ? clampToInt(std::strtoll(width->c_str(), nullptr, 10)) : 0,
                               height ? clampToInt(std::strtoll(height->c_str(), nullptr, 10)) : 0);
        } else if (sameName(name, "br")) {
            field->appendText("\n", stack.back(), false);
        }
    }
}

}  // namespace swf
