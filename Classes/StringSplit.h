#pragma once
// String helpers shared by the resource store and the script modules.

#include <string>
#include <vector>

// Splits at any character of delimiters. Runs of delimiters never make empty tokens and
// delimiters at either end are skipped. maxCount 0: no limit; maxCount n: at most n + 1
// tokens, the last holding the unsplit rest (a delimiter at the very start uses up one
// step). An empty string gives one empty token; only delimiters give none.
std::vector<std::string> split(const std::string& str, const std::string& delimiters, unsigned maxCount = 0);

// Splits at the last "/": directory keeps the "/", name is the rest (possibly empty).
// Without a "/" the directory is empty and name is the whole path.
void splitFilename(const std::string& path, std::string& directory, std::string& name);
