// What each tag reads of its element's attributes (the font's inheritance is in
// TagFont.cpp).

#include "ui/html/HtmlTags.h"

#include <sstream>

#include "ui/html/AttributeHelper.h"

namespace {

// A width of div, table or td: "N%" or N pixels; absent keeps the fields.
bool readDimension(const XMLAttributes& attributes, int& value, int& unit) {
    // Absent means untouched: both fields keep what they held, and the false result lets TagDiv
    // tell a written width from a default one.
    if (!attributes.exists("width")) return false;
    // Both fields are passed as out parameters, so the number and its unit come from the same text
    // and must be read together.
    AttributeHelper::getAsDimension(attributes.getValue("width"), value, unit);
    return true;
}

// The number is parsed as an integer before it is widened, so the float fields of img and lua
// receive whole numbers, and 0 when the attribute is absent.
float readIntegerAsFloat(const XMLAttributes& attributes, const char* name) {
    return static_cast<float>(attributes.getValueAsInteger(name, 0));
}

}  // namespace

// The fallbacks here are constants, so reading again clears an absent attribute. The pushed and
// hover bits in flags are not touched and survive it.
void TagA::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    href = attributes.getValueAsString("href", "");
    id = attributes.getValueAsInteger("id", 0);
    value = attributes.getValueAsString("value", "");
}

// Each fallback is the field's present value, so an absent attribute leaves the default or the
// earlier reading in place.
void TagDiv::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    align = AttributeHelper::getAsAlign(attributes, "align", align);
    valign = AttributeHelper::getAsVAlign(attributes, "valign", valign);
    background = attributes.getValueAsString("background", background);
    // The flag is only ever raised here: either dimension alone sets it, and a later reading
    // without them does not lower it.
    if (readDimension(attributes, width, widthUnit)) sizeGiven = true;
    if (attributes.exists("height")) {
        std::istringstream in(attributes.getValue("height"));
        // Needed for an empty or blank attribute, where the extraction stops before storing
        // anything and the old height would remain. Otherwise the leading integer counts: "120px"
        // gives 120, "abc" gives 0.
        height = 0;
        in >> height;
        // Set by the attribute's presence, so an explicit height of 0 also counts as a given size.
        sizeGiven = true;
    }
}

void TagFilter::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    align = AttributeHelper::getAsAlign(attributes, "align", HALIGN_LEFT);
    // With no mask all 32 bits are set, which shares a bit with every nonzero page mask.
    mask = AttributeHelper::getAsUnsignedInt(attributes, "mask", 0xFFFFFFFF);
}

void TagImg::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    src = attributes.getValueAsString("src", "");
    width = readIntegerAsFloat(attributes, "width");
    height = readIntegerAsFloat(attributes, "height");
}

// Absent attributes keep their fields, so the header's defaults hold, such as size 20 and the
// pattern ".*". The exception is window, which returns to 0. Both colours stay as text and are not
// parsed here.
void TagInput::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    name = attributes.getValueAsString("name", name);
    type = attributes.getValueAsString("type", type);
    value = attributes.getValueAsString("value", value);
    onclick = attributes.getValueAsString("onclick", onclick);
    text = attributes.getValueAsString("text", text);
    color = attributes.getValueAsString("color", color);
    txtcolor = attributes.getValueAsString("txtcolor", txtcolor);
    enter = attributes.getValueAsString("enter", enter);
    leave = attributes.getValueAsString("leave", leave);
    gray = attributes.getValueAsBool("gray", gray);
    red = attributes.getValueAsBool("red", red);
    mask = attributes.getValueAsBool("mask", mask);
    clipText = attributes.getValueAsBool("clipText", clipText);
    visible = attributes.getValueAsBool("visible", visible);
    enabled = attributes.getValueAsBool("enabled", enabled);
    cnt = attributes.getValueAsString("cnt", cnt);
    size = attributes.getValueAsInteger("size", size);
    // Read as floats, so an input can have a fractional size, unlike img and lua.
    width = attributes.getValueAsFloat("width", width);
    height = attributes.getValueAsFloat("height", height);
    window = attributes.getValueAsInteger("window", 0);
    formName = attributes.getValueAsString("formName", formName);
    checked = attributes.getValueAsBool("checked", checked);
    id = attributes.getValueAsInteger("id", id);
    tooltipText = attributes.getValueAsString("tooltipText", tooltipText);
    icon = attributes.getValueAsString("icon", icon);
    allowsel = attributes.getValueAsBool("allowsel", allowsel);
    vali = attributes.getValueAsString("vali", vali);
}

// All three fields fall back to 0 on each reading, whatever they held before.
void TagLuaNode::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    create = attributes.getValueAsInteger("create", 0);
    width = readIntegerAsFloat(attributes, "width");
    height = readIntegerAsFloat(attributes, "height");
}

void TagTable::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    // The result is ignored because a table has no sizeGiven flag; without the attribute, width
    // stays 0 in pixels unless set earlier.
    readDimension(attributes, width, widthUnit);
    height = attributes.getValueAsInteger("height", height);
    cellpadding = attributes.getValueAsInteger("cellpadding", cellpadding);
    cellspacing = attributes.getValueAsInteger("cellspacing", cellspacing);
    border = attributes.getValueAsInteger("border", border);
    // Falls back to empty, not to the present value as in TagDiv, so a second reading without the
    // attribute removes the picture.
    background = attributes.getValueAsString("background", "");
    bordercolor = AttributeHelper::getAsColor(attributes, "bordercolor", bordercolor);
    // The starting colour has alpha 0, so a table without bgcolor is transparent, while the border
    // colour starts as opaque black.
    bgcolor = AttributeHelper::getAsColor(attributes, "bgcolor", bgcolor);
    align = AttributeHelper::getAsAlign(attributes, "align", align);
}

// The row's alignments start at left and middle and are its own; nothing is taken from the table
// here.
void TagTr::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    background = attributes.getValueAsString("background", "");
    bordercolor = AttributeHelper::getAsColor(attributes, "bordercolor", bordercolor);
    bgcolor = AttributeHelper::getAsColor(attributes, "bgcolor", bgcolor);
    align = AttributeHelper::getAsAlign(attributes, "align", align);
    valign = AttributeHelper::getAsVAlign(attributes, "valign", valign);
}

void TagTd::notifyProperty(const XMLAttributes& attributes, HtmlParseContext*) {
    readDimension(attributes, width, widthUnit);
    // Unlike TagTable's height, this one returns to 0 when absent.
    height = attributes.getValueAsInteger("height", 0);
    background = attributes.getValueAsString("background", "");
    // A cell without spans covers one column and one row, so the fallback is 1 and not 0.
    colspan = attributes.getValueAsInteger("colspan", 1);
    rowspan = attributes.getValueAsInteger("rowspan", 1);
    bordercolor = AttributeHelper::getAsColor(attributes, "bordercolor", bordercolor);
    bgcolor = AttributeHelper::getAsColor(attributes, "bgcolor", bgcolor);
    align = AttributeHelper::getAsAlign(attributes, "align", align);
    valign = AttributeHelper::getAsVAlign(attributes, "valign", valign);
    nowrap = attributes.getValueAsBool("nowrap", nowrap);
}
