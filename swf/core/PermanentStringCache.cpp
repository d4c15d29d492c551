/*
 * Copies a text on its first request and hands that same copy back for equal ones, until clear()
 * destroys them all.
 */
#include "swf/core/PermanentStringCache.h"

namespace swf {

PermanentStringCache::~PermanentStringCache() {
    clear();
    m_strings.clear();
}

const String* PermanentStringCache::get(const String& text) {
    String* found = nullptr;
    if (m_strings.get(StringPointer(&text), &found)) return found;
    String* copy = new (malloc_internal(sizeof(String), MemHint_None)) String(text);
    copy->setPermanent(true);
    // The key points at the copy, since the caller's text may die first.
    m_strings.add(StringPointer(copy), copy);
    return copy;
}

void PermanentStringCache::clear() {
    for (auto it = m_strings.begin(); it != m_strings.end(); ++it) destruct(it->second);
    m_strings.clear();
}

}  // namespace swf
