#pragma once
// What both glyph providers ask of the host: the font file of a font name and style.

#include "swf/core/HostInterface.h"
#include "swf/core/String.h"

namespace swf {

// The cache key of a font: the name, then "B" when bold and "I" when italic.
String fontKey(const String& name, bool bold, bool italic);
// The host's answer (its load-into-memory flag starting set); false without a host or
// when the host names no file.
bool askHostForFont(const String& name, bool bold, bool italic, FontInfos* out);

}  // namespace swf
