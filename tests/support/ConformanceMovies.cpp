#include "tests/support/ConformanceMovies.h"

#include <algorithm>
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
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace testsupport
