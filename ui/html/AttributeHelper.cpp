/*
 * Reads attribute text leniently: unknown or missing text ends in a default, a zero or padding,
 * and no reader reports an error. Both colour readers share one path, in which hexDigits pads the
 * text and hexByte then takes two digits per channel.
 */
#include "ui/html/AttributeHelper.h"

#include <cstdio>
#include <sstream>

namespace {

// The text with "#" dropped and "f" appended up to at least length characters.
std::string hexDigits(const std::string& text, size_t length) {
    // "#12" with length 8 becomes "12ffffff". Longer text is not cut; callers just don't read past
    // the digits they need.
    std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() < length) digits.append(length - digits.size(), 'f');
    return digits;
}

uint8_t hexByte(const std::string& digits, size_t at) {
    // The high digit comes first: "1f" is 16 * 1 + 15 = 31. Both positions must exist, which the
    // padding in hexDigits ensures.
    return static_cast<uint8_t>(16 * AttributeHelper::getHexNumber(digits[at]) + AttributeHelper::getHexNumber(digits[at + 1]));
}

}  // namespace

HAlign AttributeHelper::getAsAlign(const XMLAttributes& attributes, const std::string& name, HAlign def) {
    if (!attributes.exists(name)) return def;
    const std::string& text = attributes.getValue(name);
    // The match is exact and case-sensitive, so "Left" gives def.
    if (text == "left") return HALIGN_LEFT;
    if (text == "right") return HALIGN_RIGHT;
    if (text == "center") return HALIGN_CENTER;
    if (text == "justify") return HALIGN_JUSTIFY;
    return def;
}

VAlign AttributeHelper::getAsVAlign(const XMLAttributes& attributes, const std::string& name, VAlign def) {
    if (!attributes.exists(name)) return def;
    const std::string& text = attributes.getValue(name);
    if (text == "top") return VALIGN_TOP;
    if (text == "bottom") return VALIGN_BOTTOM;
    if (text == "middle") return VALIGN_MIDDLE;
    return def;
}

HtmlColor AttributeHelper::getAsColor(const XMLAttributes& attributes, const std::string& name, const HtmlColor& def) {
    if (!attributes.exists(name)) return def;
    // "#ff8000" becomes "ff8000ff": red 255, green 128, blue 0 and, from the padding, alpha 255.
    std::string digits = hexDigits(attributes.getValue(name), 8);
    return HtmlColor(hexByte(digits, 0), hexByte(digits, 2), hexByte(digits, 4), hexByte(digits, 6));
}

engine::Color3B AttributeHelper::getAsColor(const std::string& text) {
    std::string digits = hexDigits(text, 6);
    return engine::Color3B(hexByte(digits, 0), hexByte(digits, 2), hexByte(digits, 4));
}

unsigned int AttributeHelper::getAsUnsignedInt(const XMLAttributes& attributes, const std::string& name,
                                               unsigned int def) {
    if (!attributes.exists(name)) return def;
    std::istringstream in(attributes.getValue(name));
    unsigned int value = 0;
    // Only the leading number counts: "12px" gives 12, while "px" gives def.
    if (!(in >> value)) return def;
    return value;
}

void AttributeHelper::getAsSize(const std::string& text, float& width, float& height) {
    // sscanf writes only what it could read: "10" sets width and leaves height as it was, so
    // callers should set both beforehand.
    std::sscanf(text.c_str(), "%g %g", &width, &height);
}

int AttributeHelper::getHexNumber(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

void AttributeHelper::getAsDimension(const std::string& text, int& value, int& unit) {
    bool percent = !text.empty() && text.back() == '%';
    // "50%" gives 50 percent and "120px" gives 120 pixels, as reading stops at the first character
    // that isn't part of the number.
    std::istringstream in(percent ? text.substr(0, text.size() - 1) : text);
    value = 0;
    in >> value;  // a failed read leaves 0 (or the clamped end of the range)
    unit = percent ? HTML_UNIT_PERCENT : HTML_UNIT_PIXELS;
}
