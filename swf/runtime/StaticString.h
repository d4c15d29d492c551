#pragma once
// The library-wide permanent string cache: names interned for objects that have no player
// (and for tables that outlive players). Emptied by library shutdown.

#include "swf/core/String.h"

namespace swf {

// StringI only changes how a string compares and hashes; it adds no state, so member
// names held as plain strings are looked at as StringI through this view.
inline const StringI& asStringI(const String& text) { return static_cast<const StringI&>(text); }

// The interned, permanent copy of the text (added on first request).
const StringI& getStaticString(const String& text);
// Frees every interned string; pointers handed out before are invalid afterwards.
void clearStaticStrings();

}  // namespace swf
