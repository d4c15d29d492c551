#pragma once
// The player's files open relative paths inside the game package; the tool's arguments
// name files of the file system, relative to the current folder.

#include <string>

namespace swfinfo {

// The path made absolute against the current folder (as given when that fails).
std::string fromCurrentFolder(const char* path);

}  // namespace swfinfo
