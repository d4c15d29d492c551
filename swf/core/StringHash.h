#pragma once
// Hash tables keyed by String (case-sensitive) and by StringI (case-insensitive).

#include "swf/core/Hash.h"
#include "swf/core/StringHashFunctors.h"

namespace swf {

template <class V>
class string_hash : public hash<String, V, string_hash_functor> {};

template <class V>
class stringi_hash : public hash<StringI, V, stringi_hash_functor> {};

}  // namespace swf
