#pragma once
// Runs the cases of a suite through swfrun, several at a time, and sorts each into one
// of five outcomes: its trace lines equal the expected output (pass), they differ or the
// movie could not be read (fail), swfrun died by a signal, reported a sanitizer error or
// exited with a status of its own (crash), its wall-clock guard or ours ended it
// (timeout), or the movie is LZMA-compressed, which the player does not read (outside
// the format; never run).
//
// A case with a picture taken after its last frame runs a second time, with --png, and
// each of its pictures passes or fails against the expected one; pictures taken at
// another moment are not compared. A crash or timeout of that run is the movie's.

#include <string>
#include <vector>

#include "tools/conformance/Suite.h"

namespace conformance {

enum Outcome { PASS = 0, FAIL, CRASH, TIMEOUT, OUTSIDE, OUTCOME_COUNT };

const char* outcomeName(Outcome outcome);

enum PictureOutcome { PICTURE_PASS = 0, PICTURE_FAIL, PICTURE_NOT_COMPARED, PICTURE_OUTCOME_COUNT };

const char* pictureOutcomeName(PictureOutcome outcome);

struct PictureResult {
    // As pictureName gives it.
    std::string name;
    PictureOutcome outcome = PICTURE_NOT_COMPARED;
    int outliers = 0;
    // Why a picture failed without an outlier count.
    std::string detail;
};

struct Result {
    Case testCase;
    Outcome outcome = FAIL;
    // What decided a crash or a timeout (the signal, the status, the sanitizer).
    std::string detail;
    // Whether the expected output is empty.
    bool expectsNoTrace = false;
    // One per picture comparison of the case, in its order.
    std::vector<PictureResult> pictures;
};

struct RunOptions {
    std::string swfrun;
    int jobs = 1;
    // swfrun's own guard; ours kills the run a little later.
    int timeoutSeconds = 30;
    // Where the pictures of the runs are written (one PNG per case, by its name).
    std::string pictureDir;
};

// The results in the order of the cases.
std::vector<Result> runCases(const std::vector<Case>& cases, const RunOptions& options);

}  // namespace conformance
