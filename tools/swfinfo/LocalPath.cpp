/*
 * Makes a tool argument absolute and resolves its dot segments as text, without following links; a
 * null pointer counts as an empty path.
 */
#include "tools/swfinfo/LocalPath.h"

#include <filesystem>
#include <system_error>

namespace swfinfo {

std::string fromCurrentFolder(const char* path) {
    const std::string given = path ? path : "";
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    if (error || absolute.empty()) return given;
    return absolute.lexically_normal().string();
}

}  // namespace swfinfo
