#pragma once
// The conformance movies of a folder: every folder below it that holds a test.swf and an
// output.txt is one case, named by its path relative to the top (for example
// "avm1/add"). Its test.toml gives the frame count (num_frames or num_ticks, else 1) and
// whether the reference suite itself fails it (known_failure).

#include <string>
#include <vector>

namespace conformance {

struct Case {
    std::string name;
    std::string movie;
    std::string expectedOutput;
    int frames = 1;
    bool knownFailure = false;
    // The movie is LZMA-compressed ("ZWS"), which the player does not read.
    bool outsideFormat = false;
};

// The cases of a folder sorted by name; empty when the folder does not exist.
std::vector<Case> findCases(const std::string& folder);

// The frame count and known-failure flag from a test.toml's top-level keys.
void readSettings(const std::string& toml, int* frames, bool* knownFailure);

// Whether two outputs have the same lines (a missing final line end counts as present).
bool sameLines(const std::string& actual, const std::string& expected);

}  // namespace conformance
