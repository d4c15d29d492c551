#pragma once
// The HTML subset of text fields: the text between tags is laid out with the attributes
// on top of a stack that the tags push and closing tags pop. Understood: p and span (with
// the classes of the field's style sheet), font (face, color, size), b, i, u, img, br.
// Other tags, and tags longer than kMaxTagLength characters, are passed over; a '<'
// without a '>' after it ends the text.

#include "swf/core/Array.h"
#include "swf/core/String.h"

namespace swf {

class EditTextCharacter;

class html_reader {
public:
    static constexpr int kMaxTagLength = 511;

    struct attribute {
        String m_name;
        String m_value;
    };

    // Lays the field's text out into its records.
    static void parse(EditTextCharacter* field);

    // Splits a tag's text (between '<' and '>') into its name (up to the first blank,
    // else the first '/', else the end) and its name="value" or name='value' pairs; a
    // value without quotes ends the list.
    static void parse_tag(const char* tag, int length, String* name, array<attribute>* attributes);
};

}  // namespace swf
