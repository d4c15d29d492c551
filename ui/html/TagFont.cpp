// A font inherits from the nearest enclosing font, or from the page's default font (the
// first of the parse's font list): alignment, colour, name, size, fill colour, shadow and
// stroke, each unless its attribute says otherwise. "left" is never inherited.

#include <cstdio>
#include <string>
#include <vector>

#include "Classes/StringSplit.h"
#include "ui/html/AttributeHelper.h"
#include "ui/html/HtmlNumbers.h"
#include "ui/html/HtmlParseContext.h"
#include "ui/html/HtmlTags.h"

namespace {

// The walk starts at the parent node, so a font never finds itself, and the innermost enclosing
// font wins. The font list is consulted only when no ancestor is a font. A null context or an
// empty list gives null, which the caller has to handle.
const TagFont* parentFont(const TagFont* font, const HtmlParseContext* context) {
    for (const TagBase* node = font->getParent(); node; node = node->getParent())
        if (node->getClassInfo()->isClass(TagFont::getClassInfoStatic())) return static_cast<const TagFont*>(node);
    if (context && !context->fontList.empty()) return context->fontList.front();
    return nullptr;
}

// "key:value;key:value": calls use(key, value) for each item of exactly two parts.
template <class Use>
void forEachItem(const std::string& text, Use use) {
    // An item with fewer or more than two parts is passed over without an error:
    // "blur:3;bad;a:b:c" leads to the single call use("blur", "3").
    for (const std::string& item : split(text, ";")) {
        std::vector<std::string> parts = split(item, ":");
        if (parts.size() == 2) use(parts[0], parts[1]);
    }
}

void readShadow(const std::string& text, engine::FontShadow& shadow) {
    // Starting from a fresh FontShadow means nothing is merged from the enclosing font: a key the
    // text leaves out keeps the struct's own default. The shadow is on even when no item can be
    // read.
    shadow = engine::FontShadow();
    shadow.enabled = true;
    forEachItem(text, [&](const std::string& key, const std::string& value) {
        if (key == "offset") {
            // "2 -3" gives width 2 and height -3; "2" alone sets the width and leaves the height
            // at its default.
            std::sscanf(value.c_str(), "%g %g", &shadow.offset.width, &shadow.offset.height);
        } else if (key == "blur") {
            std::sscanf(value.c_str(), "%g", &shadow.blur);
        } else if (key == "opacity") {
            std::sscanf(value.c_str(), "%g", &shadow.opacity);
        }
    });
}

// Works like readShadow: the stroke is rebuilt from defaults and switched on, and unknown keys are
// ignored.
void readStroke(const std::string& text, engine::FontStroke& stroke) {
    stroke = engine::FontStroke();
    stroke.enabled = true;
    forEachItem(text, [&](const std::string& key, const std::string& value) {
        if (key == "color") {
            stroke.color = AttributeHelper::getAsColor(value);
        } else if (key == "size") {
            std::sscanf(value.c_str(), "%g", &stroke.size);
        }
    });
}

}  // namespace

void TagFont::notifyProperty(const XMLAttributes& attributes, HtmlParseContext* context) {
    const TagFont* parent = parentFont(this, context);
    // Stands in for the missing parent so that the reads below need no null tests. It has to live
    // until the method ends, because parent may point at it.
    TagFont defaults;
    if (!parent) parent = &defaults;
    align = AttributeHelper::getAsAlign(attributes, "align", parent->align);
    color = AttributeHelper::getAsColor(attributes, "color", parent->color);
    fontDefinition.fontName = attributes.getValueAsString("name", parent->fontDefinition.fontName);
    fontDefinition.fontSize =
        truncToInt(attributes.getValueAsFloat("size", static_cast<float>(parent->fontDefinition.fontSize)));
    // No attribute sets the fill colour; it passes down unchanged even when "color" is given.
    fontDefinition.fillColor = parent->fontDefinition.fillColor;
    left = attributes.getValueAsInteger("left", 0);
    if (attributes.exists("shadow"))
        readShadow(attributes.getValue("shadow"), fontDefinition.shadow);
    else
        fontDefinition.shadow = parent->fontDefinition.shadow;
    if (attributes.exists("stroke"))
        readStroke(attributes.getValue("stroke"), fontDefinition.stroke);
    else
        fontDefinition.stroke = parent->fontDefinition.stroke;
}
