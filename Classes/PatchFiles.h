#pragma once
// Whole-file reads and all-or-nothing writes for the binary patch functions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace patchfiles {

// The whole file. False with errno in error (EFBIG for a file of 2^31 - 1 bytes or more,
// ENOMEM when it does not fit in memory). *opened tells whether the file could be opened.
bool readAll(const std::string& path, std::vector<uint8_t>& data, int& error, bool* opened = nullptr);

enum class WriteStep { Create, Write, Close, Rename };

// Writes data to a new file (mode 0666 less the umask) beside path and renames it over
// path. False with the failing step and errno; the temporary file is then removed and
// path is untouched.
bool writeReplacing(const std::string& path, const uint8_t* data, size_t size, WriteStep& step, int& error);

// "what: <system error text>"
std::string systemMessage(const std::string& what, int error);

// The common end of bsdiff and bspatch: 0 on success; otherwise logs the message, hands
// it to the caller when asked and returns 1.
int finish(bool ok, const std::string& message, std::string* failure);

}  // namespace patchfiles
