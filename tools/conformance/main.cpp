// conformance [--swfrun PATH] [--jobs N] [--timeout SECONDS] [--pass-list FILE]
//             [--expect FILE] [--image-pass-list FILE] [--image-expect FILE]
//             [--png-dir DIR] [FOLDER]
//
// Runs swfrun over every conformance movie of FOLDER (by default ../shared/conformance,
// looked for from the working directory and from the source tree), several at a time,
// each for the frame count of its test.toml, and compares its standard output with the
// movie's output.txt line for line. A movie with a picture taken after its last frame runs
// again with swfrun --png, and its picture is compared with the expected one. Prints one
// line per movie in the column of its outcome (pass, fail, crash, timeout, outside the
// format), followed by its pictures (pass, fail with the outlier count, not compared),
// then the totals and the passing pictures per folder. --pass-list writes the names of
// the passing movies to a file, one per line; --expect reads such a list and reports every
// movie on it that no longer passes; --image-pass-list and --image-expect do the same for
// pictures. --png-dir keeps the pictures drawn (by default they go to a temporary folder).
//
// Exit status: 0; 1 when a movie crashed or timed out, or a movie or picture on an expect
// list no longer passes; 64 on wrong usage; 77 when the folder holds no conformance movies.

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/conformance/SuiteRun.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitNoMovies = 77;
constexpr int kColumnWidth = 8;

int usage() {
    std::fprintf(stderr,
                 "usage: conformance [--swfrun PATH] [--jobs N] [--timeout SECONDS] [--pass-list FILE] "
                 "[--expect FILE] [--image-pass-list FILE] [--image-expect FILE] [--png-dir DIR] [FOLDER]\n");
    return kExitUsage;
}

// The processors this process may run on.
int availableProcessors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

std::string defaultFolder() {
    const std::vector<fs::path> candidates = {
        fs::path("../shared/conformance"),
        fs::path(GC_SOURCE_DIR) / ".." / "shared" / "conformance",
        fs::path(GC_SOURCE_DIR) / ".." / ".." / "shared" / "conformance",
    };
    std::error_code error;
    for (const fs::path& candidate : candidates) {
        if (fs::is_directory(candidate, error)) return candidate.string();
    }
    return candidates.front().string();
}

// swfrun beside this program.
std::string defaultSwfrun(const char* argv0) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path dir = error ? fs::path(argv0).parent_path() : self.parent_path();
    return (dir / "swfrun").string();
}

std::set<std::string> readList(const std::string& path, bool* ok) {
    std::set<std::string> names;
    std::ifstream in(path);
    *ok = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        names.insert(line);
    }
    return names;
}

// Writes the names, one per line; false (said) when the file cannot be written.
bool writeList(const std::string& path, const std::set<std::string>& names) {
    std::ofstream out(path);
    for (const std::string& name : names) out << name << "\n";
    if (out) return true;
    std::fprintf(stderr, "conformance: can't write '%s'\n", path.c_str());
    return false;
}

// 0 when every name of the list is among the passing ones; 1 when one is not (each one
// said) or the list cannot be read.
int checkExpected(const std::string& path, const std::set<std::string>& passing, const char* what) {
    bool read = false;
    const std::set<std::string> expected = readList(path, &read);
    if (!read) {
        std::fprintf(stderr, "conformance: can't read '%s'\n", path.c_str());
        return 1;
    }
    int status = 0;
    for (const std::string& name : expected) {
        if (passing.count(name)) continue;
        std::fprintf(stderr, "conformance: %s no longer passes: %s\n", what, name.c_str());
        status = 1;
    }
    return status;
}

// The first folder of a case's name ("avm2" of "avm2/bitmapdata_clone").
std::string topFolder(const std::string& name) { return name.substr(0, name.find('/')); }

// A folder for the pictures that is removed at the end, unless the caller named one.
class PictureFolder {
public:
    explicit PictureFolder(const std::string& named) : m_path(named) {
        std::error_code error;
        if (!m_path.empty()) {
            fs::create_directories(m_path, error);
            return;
        }
        std::string pattern = (fs::temp_directory_path(error) / "conformance-pictures-XXXXXX").string();
        if (mkdtemp(&pattern[0])) {
            m_path = pattern;
            m_owned = true;
        }
    }
    ~PictureFolder() {
        std::error_code error;
        if (m_owned) fs::remove_all(m_path, error);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    bool m_owned = false;
};

int positive(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && !*end && value > 0 && value < 100000 ? static_cast<int>(value) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    conformance::RunOptions options;
    options.swfrun = defaultSwfrun(argv[0]);
    options.jobs = availableProcessors();
    std::string folder;
    std::string passList;
    std::string expectList;
    std::string imagePassList;
    std::string imageExpectList;
    std::string pictureDir;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--swfrun") == 0 && hasValue) {
            options.swfrun = argv[++i];
        } else if (std::strcmp(argv[i], "--jobs") == 0 && hasValue) {
            options.jobs = positive(argv[++i]);
            if (!options.jobs) return usage();
        } else if (std::strcmp(argv[i], "--timeout") == 0 && hasValue) {
            options.timeoutSeconds = positive(argv[++i]);
            if (!options.timeoutSeconds) return usage();
        } else if (std::strcmp(argv[i], "--pass-list") == 0 && hasValue) {
            passList = argv[++i];
        } else if (std::strcmp(argv[i], "--expect") == 0 && hasValue) {
            expectList = argv[++i];
        } else if (std::strcmp(argv[i], "--image-pass-list") == 0 && hasValue) {
            imagePassList = argv[++i];
        } else if (std::strcmp(argv[i], "--image-expect") == 0 && hasValue) {
            imageExpectList = argv[++i];
        } else if (std::strcmp(argv[i], "--png-dir") == 0 && hasValue) {
            pictureDir = argv[++i];
        } else if (folder.empty() && argv[i][0] != '-') {
            folder = argv[i];
        } else {
            return usage();
        }
    }
    if (folder.empty()) folder = defaultFolder();

    const std::vector<conformance::Case> cases = conformance::findCases(folder);
    if (cases.empty()) {
        std::fprintf(stderr, "conformance: no conformance movies in '%s'\n", folder.c_str());
        return kExitNoMovies;
    }
    PictureFolder pictures(pictureDir);
    options.pictureDir = pictures.path();
    const std::vector<conformance::Result> results = conformance::runCases(cases, options);

    for (int outcome = 0; outcome < conformance::OUTCOME_COUNT; ++outcome) {
        const char* name = conformance::outcomeName(static_cast<conformance::Outcome>(outcome));
        if (outcome + 1 < conformance::OUTCOME_COUNT)
            std::printf("%-*s", kColumnWidth, name);
        else
            std::printf("%s\n", name);
    }
    int totals[conformance::OUTCOME_COUNT] = {};
    int pictureTotals[conformance::PICTURE_OUTCOME_COUNT] = {};
    // Per top folder: passing pictures, pictures compared.
    std::map<std::string, std::pair<int, int>> pictureFolders;
    int silentPasses = 0;
    int knownFailuresPassing = 0;
    std::set<std::string> passing;
    std::set<std::string> passingPictures;
    for (const conformance::Result& result : results) {
        ++totals[result.outcome];
        std::printf("%*s%s", result.outcome * kColumnWidth, "", result.testCase.name.c_str());
        if (!result.detail.empty() && (result.outcome == conformance::CRASH || result.outcome == conformance::TIMEOUT))
            std::printf(" (%s)", result.detail.c_str());
        for (size_t i = 0; i < result.pictures.size(); ++i) {
            const conformance::PictureResult& picture = result.pictures[i];
            ++pictureTotals[picture.outcome];
            std::printf(" | picture %s: %s", result.testCase.images[i].name.c_str(),
                        conformance::pictureOutcomeName(picture.outcome));
            if (picture.outcome == conformance::PICTURE_FAIL) {
                if (picture.detail.empty())
                    std::printf(" (%d outliers)", picture.outliers);
                else
                    std::printf(" (%s)", picture.detail.c_str());
            }
            if (picture.outcome == conformance::PICTURE_NOT_COMPARED) continue;
            std::pair<int, int>& folder = pictureFolders[topFolder(result.testCase.name)];
            ++folder.second;
            if (picture.outcome != conformance::PICTURE_PASS) continue;
            ++folder.first;
            passingPictures.insert(picture.name);
        }
        std::printf("\n");
        if (result.outcome != conformance::PASS) continue;
        passing.insert(result.testCase.name);
        if (result.expectsNoTrace) ++silentPasses;
        if (result.testCase.knownFailure) ++knownFailuresPassing;
    }
    std::printf("\n%zu movies:", results.size());
    for (int outcome = 0; outcome < conformance::OUTCOME_COUNT; ++outcome)
        std::printf(" %s %d", conformance::outcomeName(static_cast<conformance::Outcome>(outcome)), totals[outcome]);
    std::printf("\npassing movies that expect no trace: %d\nknown failures that pass: %d\n", silentPasses,
                knownFailuresPassing);
    std::printf("pictures:");
    for (int outcome = 0; outcome < conformance::PICTURE_OUTCOME_COUNT; ++outcome)
        std::printf(" %s %d", conformance::pictureOutcomeName(static_cast<conformance::PictureOutcome>(outcome)),
                    pictureTotals[outcome]);
    std::printf("\npassing pictures per folder:");
    for (const auto& folder : pictureFolders)
        std::printf(" %s %d/%d", folder.first.c_str(), folder.second.first, folder.second.second);
    std::printf("\n");

    if (!passList.empty()) writeList(passList, passing);
    if (!imagePassList.empty()) writeList(imagePassList, passingPictures);

    int status = totals[conformance::CRASH] + totals[conformance::TIMEOUT] > 0 ? 1 : 0;
    if (!expectList.empty() && checkExpected(expectList, passing, "movie")) status = 1;
    if (!imageExpectList.empty() && checkExpected(imageExpectList, passingPictures, "picture")) status = 1;
    if (totals[conformance::CRASH] + totals[conformance::TIMEOUT] > 0)
        std::fprintf(stderr, "conformance: %d crashed, %d timed out\n", totals[conformance::CRASH],
                     totals[conformance::TIMEOUT]);
    return status;
}
