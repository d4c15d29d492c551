#pragma once
// Binary patches in the bsdiff 4 format (see PatchFormat.h): bsdiff makes a patch that
// turns an old file into a new one, bspatch applies it. Both take the argument vector of
// the command-line tools: {program name, old file, new file, patch file}, with argc 4.
// Files are plain file-system paths.
//
// They never end the process: a failure logs its message (the tools' own texts, such as
// "Corrupt patch" or "usage: bspatch oldfile newfile patchfile") through the engine log,
// stores it in *failure when given, and returns 1. Success returns 0. The output file is
// written under a temporary name in its folder and then renamed over the target, so it
// is either complete or untouched.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int bsdiff(int argc, const char* argv[], std::string* failure = nullptr);
int bspatch(int argc, const char* argv[], std::string* failure = nullptr);

namespace binarypatch {

// The patch turning oldData into newData (both below 2^31 - 1 bytes). False with a
// message when compressing fails; std::bad_alloc when the working memory is not there.
bool makePatch(const uint8_t* oldData, size_t oldSize, const uint8_t* newData, size_t newSize,
               std::vector<uint8_t>& patch, std::string& failure);

struct PatchHeader {
    int64_t controlLength = 0;
    int64_t diffLength = 0;
    int64_t newSize = 0;
};

// False when the patch is too short for its header, has another magic or declares a
// negative length or size, or blocks that do not fit in it.
bool readPatchHeader(const uint8_t* patch, size_t size, PatchHeader& header);

// Applies a patch whose header has been read. The new file is built as the data
// arrives, so a header that declares a size the data does not back costs no memory.
// False with "Corrupt patch" (or a bzip2 reader failure) in failure.
bool applyPatch(const uint8_t* patch, size_t patchSize, const PatchHeader& header, const uint8_t* oldData,
                size_t oldSize, std::vector<uint8_t>& newData, std::string& failure);

}  // namespace binarypatch
