// Feeds arbitrary bytes to the patch reader as a patch of a fixed old file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/BinaryPatch.h"

namespace {

const uint8_t kOld[] = "An old file of a few dozen bytes, with some repetition: old old old old.";
// Larger declared sizes are legal, but the fuzzer's memory limit is not the point here.
constexpr int64_t kMaxNewSize = 16 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    binarypatch::PatchHeader header;
    if (!binarypatch::readPatchHeader(data, size, header) || header.newSize > kMaxNewSize) return 0;
    std::vector<uint8_t> out;
    std::string failure;
    bool ok = binarypatch::applyPatch(data, size, header, kOld, sizeof kOld - 1, out, failure);
    if (ok && static_cast<int64_t>(out.size()) != header.newSize) __builtin_trap();
    if (!ok && (failure.empty() || !out.empty())) __builtin_trap();
    return 0;
}
