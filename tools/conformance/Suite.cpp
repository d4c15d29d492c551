/*
 * Turns a folder tree into a sorted list of cases and compares trace text line by line. findCases
 * reads each test.toml once as plain text and hands that text to readImageComparisons for the
 * pictures and to readSettings for the frame count and the known-failure flag. Only paths are
 * stored for the expected output and pictures, so a caller reads them later and passes the trace
 * texts to sameLines.
 */
#include "tools/conformance/Suite.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace conformance {

namespace {

// A file that can't be opened gives an empty string, so a case without a test.toml simply keeps
// the defaults.
std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool startsWithZws(const fs::path& movie) {
    std::ifstream in(movie, std::ios::binary);
    char signature[3] = {};
    in.read(signature, 3);
    return in.gcount() == 3 && signature[0] == 'Z' && signature[1] == 'W' && signature[2] == 'S';
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // A final line end adds no empty line: "a" and "a\n" both give one line, while "a\n\n"
        // gives two.
        start = end + 1;
    }
    return lines;
}

}  // namespace

void readSettings(const std::string& toml, int* frames, bool* knownFailure) {
    *frames = 1;
    *knownFailure = false;
    std::istringstream in(toml);
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        // Only the keys before the first table are the test's own.
        if (!text.empty() && text[0] == '[') break;
        const size_t equals = text.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trimmed(text.substr(0, equals));
        const std::string value = trimmed(text.substr(equals + 1));
        if (key == "num_frames" || key == "num_ticks") {
            // strtol stops at the first character that isn't a digit, so "5 # note" gives 5. Text
            // without a number gives 0, which the range test rejects, leaving the earlier value.
            const long count = std::strtol(value.c_str(), nullptr, 10);
            if (count > 0 && count < 1000000) *frames = static_cast<int>(count);
        } else if (key == "known_failure") {
            *knownFailure = value.compare(0, 4, "true") == 0;
        }
    }
}

std::vector<Case> findCases(const std::string& folder) {
    std::vector<Case> cases;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return cases;
    const fs::path top = fs::canonical(folder, error);
    for (fs::recursive_directory_iterator it(top, error), end; it != end; it.increment(error)) {
        if (error) break;
        if (!it->is_directory(error)) continue;
        const fs::path dir = it->path();
        const fs::path movie = dir / "test.swf";
        const fs::path output = dir / "output.txt";
        // A folder without a movie is passed over, but the walk still goes down into its
        // subfolders.
        if (!fs::is_regular_file(movie, error)) continue;
        const std::string toml = readWhole(dir / "test.toml");
        Case found;
        found.images = readImageComparisons(toml);
        bool pictures = false;
        // Every comparison gets its path even when the picture is missing; one existing picture is
        // enough to make a case without output.txt count.
        for (ImageComparison& image : found.images) {
            const fs::path picture = dir / (image.name + ".expected.png");
            image.expectedPicture = picture.string();
            pictures = pictures || fs::is_regular_file(picture, error);
        }
        const bool traces = fs::is_regular_file(output, error);
        if (!traces && !pictures) continue;
        found.name = fs::relative(dir, top, error).generic_string();
        found.movie = movie.string();
        if (traces) found.expectedOutput = output.string();
        found.outsideFormat = startsWithZws(movie);
        readSettings(toml, &found.frames, &found.knownFailure);
        cases.push_back(found);
    }
    // Directory iteration has no specified order, so sorting keeps lists and reports the same
    // between runs.
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return cases;
}

bool sameLines(const std::string& actual, const std::string& expected) {
    std::vector<std::string> a = linesOf(actual);
    std::vector<std::string> e = linesOf(expected);
    // Line ends written as "\r\n" in an expected file are line ends all the same.
    for (std::string& line : e) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    // Only the expected side loses its '\r', so one at the end of an actual line is still a
    // difference.
    return a == e;
}

}  // namespace conformance
