#pragma once
// The style sheets' CSS reader. It understands class selectors only: every "." starts a
// rule ".name { property: value; ... }" wherever it stands (even inside another rule's
// block, as in a value 1.5); any other character between rules is passed over. Comments,
// at-rules, combined selectors and escapes mean nothing special.

#include "swf/lib/ASStyleSheet.h"

namespace swf {

class CSSReader {
public:
    // Replaces the sheet's styles by the rules of the text. A rule of a name already read
    // replaces that style's properties; a rule without its closing "}" ends the parse,
    // keeping the styles read before it.
    static void parse(ASStyleSheet& sheet, const char* text);
    // Reads "name: value" pairs of a rule's body (from its "{"): a name ends at the white
    // space before its ":" and starts after a space, "{", ",", tab, newline or ";"; the
    // value starts after the spaces that follow the ":" and runs to the next ";" or the
    // end, its trailing white space included. A later value of a name replaces the first.
    static void parseStyle(ASStyleSheet::Style& style, const String& body);
};

}  // namespace swf
