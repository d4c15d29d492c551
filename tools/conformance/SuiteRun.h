#pragma once
// Runs the cases of a suite through swfrun, several at a time, and sorts each into one
// of five outcomes: its trace lines equal the expected output (pass), they differ or the
// movie could not be read (fail), swfrun died by a signal, reported a sanitizer error or
// exited with a status of its own (crash), its wall-clock guard or ours ended it
// (timeout), or the movie is LZMA-compressed, which the player does not read (outside
// the format; never run).

#include <string>
#include <vector>

#include "tools/conformance/Suite.h"

namespace conformance {

enum Outcome { PASS = 0, FAIL, CRASH, TIMEOUT, OUTSIDE, OUTCOME_COUNT };

const char* outcomeName(Outcome outcome);

struct Result {
    Case testCase;
    Outcome outcome = FAIL;
    // What decided a crash or a timeout (the signal, the status, the sanitizer).
    std::string detail;
    // Whether the expected output is empty.
    bool expectsNoTrace = false;
};

struct RunOptions {
    std::string swfrun;
    int jobs = 1;
    // swfrun's own guard; ours kills the run a little later.
    int timeoutSeconds = 30;
};

// The results in the order of the cases.
std::vector<Result> runCases(const std::vector<Case>& cases, const RunOptions& options);

}  // namespace conformance
