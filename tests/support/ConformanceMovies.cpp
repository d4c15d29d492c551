/*
 * Finds the conformance folder relative to the source tree and lists its movies, either all of
 * them or just those whose header passes a short check.
 */
#include "tests/support/ConformanceMovies.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace testsupport {

std::string conformanceDir() {
    const fs::path source = sourceDir();
    for (const fs::path& candidate :
         {source / ".." / "shared" / "conformance", source / ".." / ".." / "shared" / "conformance"}) {
        if (fs::is_directory(candidate)) return fs::canonical(candidate).string();
    }
    return "";
}

std::vector<std::string> conformanceMovies(const std::string& dir) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".swf") paths.push_back(entry.path().string());
    }
    // Directory iteration has no fixed order; sorting keeps runs comparable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> readableConformanceMovies(const std::string& dir) {
    std::vector<std::string> paths;
    for (const std::string& path : conformanceMovies(dir)) {
        const std::vector<uint8_t> head = readFile(path);
        // The size test comes first, so the comparison has its three signature bytes even for an
        // empty file.
        if (head.size() < 8 || std::memcmp(head.data(), "ZWS", 3) == 0) continue;
        paths.push_back(path);
    }
    return paths;
}

}  // namespace testsupport
