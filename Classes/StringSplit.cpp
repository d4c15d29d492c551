/*
 * Cuts strings by scanning with two positions, the start of a token and the delimiter after it.
 */
#include "Classes/StringSplit.h"

std::vector<std::string> split(const std::string& str, const std::string& delimiters, unsigned maxCount) {
    std::vector<std::string> result;
    result.reserve(maxCount ? maxCount + 1 : 10);
    size_t start = 0;
    unsigned step = 0;
    for (;;) {
        size_t end = str.find_first_of(delimiters, start);
        bool found = end != std::string::npos;
        // Equal positions mean a delimiter at the very start, so there is no token to store.
        if (start != end) {
            // With "a,b,c" and maxCount 1, step 0 stores "a"; at step 1 the limit is met and "b,c"
            // is stored whole.
            if (!found || (maxCount != 0 && step == maxCount)) {
                result.push_back(start < str.size() ? str.substr(start) : std::string());
                break;
            }
            result.push_back(str.substr(start, end - start));
        }
        if (!found) break;
        start = str.find_first_not_of(delimiters, end);
        ++step;
        if (start == std::string::npos) {
            // Only delimiters left: the next search finds nothing and nothing is appended.
            break;
        }
    }
    return result;
}

void splitFilename(const std::string& path, std::string& directory, std::string& name) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory.clear();
        name = path;
        return;
    }
    // "ui/a.png" gives "ui/" and "a.png".
    directory = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
}
