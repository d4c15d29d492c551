/*
 * Splits a dotted class name into package and class.
 */
#include "swf/lib/ClassName.h"

#include <cstring>

#include "swf/core/String.h"

namespace swf {

void splitFullClassName(const String& fullName, String& package, String& name) {
    const char* text = fullName.c_str();
    const char* dot = std::strrchr(text, '.');
    if (!dot) {
        package = "";
        name = fullName;
        return;
    }
    // Both parts are copied out before either output is written, since text points into fullName.
    const String before(text, static_cast<int>(dot - text));
    const String after(dot + 1);
    package = before;
    name = after;
}

}  // namespace swf
