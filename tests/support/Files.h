#pragma once
// Small file and process helpers for tests.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& data);
void writeFile(const std::string& path, const std::string& text);
std::string readText(const std::string& path);

// Runs a shell command; returns its exit status (or -1 when it could not run).
int runCommand(const std::string& command);
// Runs a shell command and returns what it wrote to standard output.
std::string commandOutput(const std::string& command);
// True when the named program is on PATH.
bool haveProgram(const std::string& name);

// Folder of the source tree and of the build tree.
std::string sourceDir();
std::string binaryDir();

}  // namespace testsupport
