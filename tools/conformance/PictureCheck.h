#pragma once
// A picture against the expected one: a pixel whose red, green, blue or alpha differs by
// more than a check's tolerance is an outlier of that check, and the picture passes when
// every check has at most its number of outliers. Pictures of another size fail.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/conformance/Suite.h"

namespace conformance {

struct PictureVerdict {
    bool pass = false;
    // The outliers of the first check that failed (or of the last one when all held).
    int outliers = 0;
    // Why a picture failed without a count: a size, a file that could not be read.
    std::string detail;
};

PictureVerdict checkPicture(const std::vector<uint8_t>& actual, int actualWidth, int actualHeight,
                            const std::vector<uint8_t>& expected, int expectedWidth, int expectedHeight,
                            const std::vector<ImageCheck>& checks);
// The same for two PNG files.
PictureVerdict checkPictureFiles(const std::string& actual, const std::string& expected,
                                 const std::vector<ImageCheck>& checks);

}  // namespace conformance
