#pragma once
// Interns strings for the player's lifetime so names can be shared and compared by
// pointer. Lookup uses the cached case-insensitive hash and exact byte equality, so two
// names that differ only in case are two entries.

#include "swf/core/Hash.h"
#include "swf/core/StringHashFunctors.h"

namespace swf {

class PermanentStringCache {
public:
    PermanentStringCache() = default;
    PermanentStringCache(const PermanentStringCache&) = delete;
    PermanentStringCache& operator=(const PermanentStringCache&) = delete;
    ~PermanentStringCache();

    // The interned copy of the text (flagged permanent); valid until clear().
    const String* get(const String& text);
    void clear();
    int size() const { return m_strings.size(); }

private:
    hash<StringPointer, String*, string_pointer_hash_functor> m_strings;
};

}  // namespace swf
