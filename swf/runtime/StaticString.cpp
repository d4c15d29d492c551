/*
 * Interns text in one cache shared by both functions and built on first use, whichever function
 * asks first.
 */
#include "swf/runtime/StaticString.h"

#include "swf/core/PermanentStringCache.h"

namespace swf {

namespace {

PermanentStringCache& cache() {
    static PermanentStringCache s_cache;
    return s_cache;
}

}  // namespace

const StringI& getStaticString(const String& text) { return asStringI(*cache().get(text)); }

void clearStaticStrings() { cache().clear(); }

}  // namespace swf
