/*
 * Judges a rendered picture against an expected one by counting, for each check, the pixels that
 * differ by more than its tolerance. The file variant loads two PNGs and hands their pixels to the
 * in-memory variant. A failure before the comparison leaves a reason in the verdict's detail,
 * while a failed check leaves its outlier count.
 */
#include "tools/conformance/PictureCheck.h"

#include <cstdlib>

#include "platform/engine/GLView.h"

namespace conformance {

PictureVerdict checkPicture(const std::vector<uint8_t>& actual, int actualWidth, int actualHeight,
                            const std::vector<uint8_t>& expected, int expectedWidth, int expectedHeight,
                            const std::vector<ImageCheck>& checks) {
    PictureVerdict verdict;
    if (actualWidth != expectedWidth || actualHeight != expectedHeight) {
        verdict.detail = "size " + std::to_string(actualWidth) + "x" + std::to_string(actualHeight) + ", expected " +
                         std::to_string(expectedWidth) + "x" + std::to_string(expectedHeight);
        return verdict;
    }
    // Four bytes per pixel, multiplied as size_t so that large sizes do not overflow int.
    const size_t bytes = size_t(actualWidth) * size_t(actualHeight) * 4;
    if (actual.size() < bytes || expected.size() < bytes) {
        verdict.detail = "pixels missing";
        return verdict;
    }
    // The largest channel difference of each pixel, once.
    std::vector<uint8_t> difference(bytes / 4, 0);
    // Channels 10, 20, 30, 255 against 12, 20, 25, 255 give that pixel a difference of 5.
    for (size_t i = 0; i < bytes; ++i) {
        const int d = std::abs(int(actual[i]) - int(expected[i]));
        if (d > difference[i / 4]) difference[i / 4] = static_cast<uint8_t>(d);
    }
    // Every check must hold, so an empty list passes.
    verdict.pass = true;
    for (const ImageCheck& check : checks) {
        int outliers = 0;
        for (uint8_t d : difference) {
            // A difference equal to the tolerance still counts as a match.
            if (d > check.tolerance) ++outliers;
        }
        // Holds the failing check's count, or the last check's when all pass.
        verdict.outliers = outliers;
        if (outliers > check.maxOutliers) {
            verdict.pass = false;
            return verdict;
        }
    }
    return verdict;
}

PictureVerdict checkPictureFiles(const std::string& actual, const std::string& expected,
                                 const std::vector<ImageCheck>& checks) {
    std::vector<uint8_t> ours;
    std::vector<uint8_t> theirs;
    int ourWidth = 0;
    int ourHeight = 0;
    int theirWidth = 0;
    int theirHeight = 0;
    PictureVerdict verdict;
    // Read first, so when both files are unreadable the expected one is reported.
    if (!engine::readPng(expected, theirs, theirWidth, theirHeight)) {
        verdict.detail = "no expected picture";
        return verdict;
    }
    if (!engine::readPng(actual, ours, ourWidth, ourHeight)) {
        verdict.detail = "no picture";
        return verdict;
    }
    return checkPicture(ours, ourWidth, ourHeight, theirs, theirWidth, theirHeight, checks);
}

}  // namespace conformance
