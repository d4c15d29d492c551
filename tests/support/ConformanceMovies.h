#pragma once
// The conformance movies that sit next to the repository (or next to the folder of work
// trees): see the README of that folder.

#include <string>
#include <vector>

namespace testsupport {

// The folder of the conformance movies, or the empty text when there is none.
std::string conformanceDir();
// Every ".swf" file below a folder, sorted by path.
std::vector<std::string> conformanceMovies(const std::string& dir);
// Those of them the player's format covers (LZMA-compressed "ZWS" movies are outside it).
std::vector<std::string> readableConformanceMovies(const std::string& dir);

}  // namespace testsupport
