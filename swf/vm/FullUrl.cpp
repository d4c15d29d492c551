/*
 * Joins a movie's reference to its working directory, then decides whether the result may be
 * opened. Paths are cut into segments and resolved purely as text. A relative result only has to
 * stay at or below its start, while an absolute one must lie in a package directory or come from a
 * relative reference that does not climb.
 */
#include "swf/vm/FullUrl.h"

#include <string>
#include <vector>

#include "platform/engine/FileUtils.h"
#include "swf/core/Log.h"

namespace swf {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Collapses "." and ".." segments; false when a ".." climbs above the start.
bool collapse(const char* path, std::vector<std::string>* segments) {
    const char* p = path;
    while (*p) {
        while (isSeparator(*p)) ++p;
        const char* start = p;
        while (*p && !isSeparator(*p)) ++p;
        const std::string segment(start, size_t(p - start));
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // In "a/../../b" the first ".." removes "a" and the second finds nothing left to
            // remove, so the whole path fails.
            if (segments->empty()) return false;
            segments->pop_back();
            continue;
        }
        segments->push_back(segment);
    }
    return true;
}

bool staysBelowStart(const char* path) {
    std::vector<std::string> segments;
    return collapse(path, &segments);
}

bool isAbsolute(const char* path) { return path[0] == '/'; }

// Whole segments are compared, so "/data/app" contains "/data/app/x" but not "/data/apple".
bool isWithin(const std::vector<std::string>& path, const std::string& directory) {
    std::vector<std::string> top;
    if (!collapse(directory.c_str(), &top) || top.size() > path.size()) return false;
    for (size_t i = 0; i < top.size(); ++i) {
        if (top[i] != path[i]) return false;
    }
    return true;
}

String refuse(const String& path) {
    logError("error: refused to open '%s': it lies outside the resource package\n", path.c_str());
    return String();
}

}  // namespace

bool isInsidePackageDirectory(const char* absolutePath) {
    if (!absolutePath || !isAbsolute(absolutePath)) return false;
    std::vector<std::string> segments;
    if (!collapse(absolutePath, &segments)) return false;

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    // An empty or relative directory is passed over, because its segments would otherwise be
    // matched as if they began at the root.
    if (!writable.empty() && isAbsolute(writable.c_str()) && isWithin(segments, writable)) return true;
    for (const std::string& searchPath : files->getSearchPaths()) {
        if (isAbsolute(searchPath.c_str()) && isWithin(segments, searchPath)) return true;
    }
    return false;
}

String getFullURL(const String& workdir, const char* url) {
    // A null reference counts as empty and yields the working directory itself, subject to the
    // same checks.
    if (!url) url = "";
    const bool absoluteReference = url[0] == '/' || (url[0] && url[1] == ':');
    String full;
    if (absoluteReference) {
        full = url;
    } else {
        full = workdir;
        full += url;
    }

    const char* path = full.c_str();
    if (!isAbsolute(path)) return staysBelowStart(path) ? full : refuse(full);
    if (isInsidePackageDirectory(path)) return full;
    // A movie outside the package's directories still reaches the files beside it.
    if (!absoluteReference && staysBelowStart(url)) return full;
    return refuse(full);
}

}  // namespace swf
