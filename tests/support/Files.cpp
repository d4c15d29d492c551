/*
 * Moves whole files between disk and memory and runs shell commands for tests. Text goes through
 * the same binary streams as bytes, so line ends stay as they are. A file that cannot be opened
 * throws, while a shell that cannot be started gives -1 or empty output.
 */
#include "tests/support/Files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace testsupport {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string readText(const std::string& path) {
    std::vector<uint8_t> data = readFile(path);
    return std::string(data.begin(), data.end());
}

int runCommand(const std::string& command) {
    int status = std::system(command.c_str());
    // The result is a wait status, not an exit code: exit 3 has to be unpacked, and a shell ended
    // by a signal gives -1.
    if (status == -1) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

bool haveProgram(const std::string& name) {
    return runCommand("command -v " + name + " >/dev/null 2>&1") == 0;
}

std::string sourceDir() {
    // The environment overrides the compiled-in folder; a variable set to an empty string still
    // wins, since only null is tested.
    const char* env = std::getenv("GC_SOURCE_DIR");
    return env ? env : GC_SOURCE_DIR;
}

std::string binaryDir() {
    const char* env = std::getenv("GC_BINARY_DIR");
    return env ? env : GC_BINARY_DIR;
}

}  // namespace testsupport
