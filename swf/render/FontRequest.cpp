/*
 * Builds the style key of a font, so that "Sans" in bold italic gives "SansBI", and forwards the
 * name and both flags to the host's font lookup.
 */
#include "swf/render/FontRequest.h"

#include "swf/core/Library.h"

namespace swf {

String fontKey(const String& name, bool bold, bool italic) {
    String key = name;
    if (bold) key += "B";
    if (italic) key += "I";
    return key;
}

bool askHostForFont(const String& name, bool bold, bool italic, FontInfos* out) {
    HostInterface* host = getHostInterface();
    if (!host) return false;
    FontDescriptor font;
    font.m_name = name;
    font.m_bold = bold;
    font.m_italic = italic;
    out->m_loadIntoMemory = true;
    return host->getFont(font, *out);
}

}  // namespace swf
