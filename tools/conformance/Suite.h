#pragma once
// The conformance movies of a folder: every folder below it that holds a test.swf and an
// output.txt or expected pictures is one case, named by its path relative to the top (for
// example "avm1/add"). Its test.toml gives the frame count (num_frames or num_ticks, else
// 1), whether the reference suite itself fails it (known_failure), and its picture
// comparisons: each image_comparisons entry NAME expects NAME.expected.png beside the
// movie, taken after the last frame, after frame N or at the movie's fscommand, and passes
// when every check (a tolerance per channel and a number of pixels allowed to differ by
// more) holds. A case without output.txt expects no trace.

#include <string>
#include <vector>

namespace conformance {

struct ImageCheck {
    // The largest difference of one channel (0-255) that still counts as equal.
    int tolerance = 0;
    // How many pixels may differ by more.
    int maxOutliers = 0;
};

struct ImageComparison {
    enum Trigger { LAST_FRAME, AFTER_FRAME, FS_COMMAND };

    std::string name;
    std::string expectedPicture;
    Trigger trigger = LAST_FRAME;
    // The frame of AFTER_FRAME.
    int frame = 0;
    // Every check must hold; never empty once read.
    std::vector<ImageCheck> checks;

    // Whether a run of `frames` frames takes this picture (only last-frame pictures are
    // taken).
    bool isTakenAfter(int frames) const;
};

struct Case {
    std::string name;
    std::string movie;
    // Empty when the case has no output.txt.
    std::string expectedOutput;
    int frames = 1;
    bool knownFailure = false;
    // The movie is LZMA-compressed ("ZWS"), which the player does not read.
    bool outsideFormat = false;
    std::vector<ImageComparison> images;
};

// The cases of a folder sorted by name; empty when the folder does not exist.
std::vector<Case> findCases(const std::string& folder);

// The frame count and known-failure flag from a test.toml's top-level keys.
void readSettings(const std::string& toml, int* frames, bool* knownFailure);

// The picture comparisons of a test.toml in the order they first appear, in any of its
// spellings: [image_comparisons.NAME] tables (NAME bare or quoted), top-level dotted keys
// (image_comparisons."NAME".trigger = 1), inline tables and [[image_comparisons.NAME.checks]]
// arrays; comments are skipped and so is everything under [subtests.*]. A comparison
// without checks gets one of its own tolerance and max_outliers (0 when absent); one with
// checks keeps its own pair as a further check only when it gives one.
std::vector<ImageComparison> readImageComparisons(const std::string& toml);

// Whether two outputs have the same lines (a missing final line end counts as present).
bool sameLines(const std::string& actual, const std::string& expected);

// The name a picture goes by in lists: the case's name for the picture "output", else the
// case's name, ':' and the picture's name.
std::string pictureName(const Case& testCase, const ImageComparison& image);

}  // namespace conformance
