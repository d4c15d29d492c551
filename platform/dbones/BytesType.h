#pragma once
// File-level constants of the runtime: the empty name, its key, and the data kinds.

#include <string>

#include "Classes/StringFindKey.h"

namespace dbones {

struct BytesType {
    static const std::string BLANK;
    // The key of the empty name: what the runtime answers where a name is absent.
    static const StringFindKey BLANK_KEY;
    static const std::string SWF;
    static const std::string PNG;
    static const std::string JPG;
    static const std::string ATF;
    static const std::string ZIP;
};

}  // namespace dbones
