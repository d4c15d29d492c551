#pragma once
// Turns attribute text into alignments, colours and numbers. Each reader takes the
// element's attributes and an attribute name and gives the default for an absent
// attribute (and, for alignments and unsigned numbers, for text it does not know).

#include <string>

#include "Classes/XMLAttributes.h"
#include "ui/html/HtmlTypes.h"

class AttributeHelper {
public:
    // "left", "right", "center", "justify".
    static HAlign getAsAlign(const XMLAttributes& attributes, const std::string& name, HAlign def);
    // "top", "bottom", "middle".
    static VAlign getAsVAlign(const XMLAttributes& attributes, const std::string& name, VAlign def);
    // Hex digits RRGGBBAA after an optional "#"; missing digits read as "f" (so "" and "#"
    // are opaque white, "12" is 0x12 0xff 0xff 0xff) and digits past the eighth are ignored.
    static HtmlColor getAsColor(const XMLAttributes& attributes, const std::string& name, const HtmlColor& def);
    // The same for RRGGBB, from the text itself.
    static engine::Color3B getAsColor(const std::string& text);
    // A decimal number read by a formatted stream read; text that does not read gives def.
    static unsigned int getAsUnsignedInt(const XMLAttributes& attributes, const std::string& name, unsigned int def);
    // "%g %g" into width and height.
    static void getAsSize(const std::string& text, float& width, float& height);
    // "0"-"9", "a"-"f", "A"-"F" as 0-15; anything else 0.
    static int getHexNumber(char c);
    // A width: "N%" is N percent, else N pixels (text that does not read gives 0).
    static void getAsDimension(const std::string& text, int& value, int& unit);
};
