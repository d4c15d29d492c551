// conformance [--swfrun PATH] [--jobs N] [--timeout SECONDS] [--pass-list FILE]
//             [--expect FILE] [FOLDER]
//
// Runs swfrun over every conformance movie of FOLDER (by default ../shared/conformance,
// looked for from the working directory and from the source tree), several at a time,
// each for the frame count of its test.toml, and compares its standard output with the
// movie's output.txt line for line. Prints one line per movie in the column of its
// outcome (pass, fail, crash, timeout, outside the format), then the totals. --pass-list
// writes the names of the passing movies to a file, one per line; --expect reads such a
// list and reports every movie on it that no longer passes.
//
// Exit status: 0; 1 when a movie crashed or timed out, or a movie on the --expect list no
// longer passes; 64 on wrong usage; 77 when the folder holds no conformance movies.

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
                 "[--expect FILE] [FOLDER]\n");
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
    const std::vector<conformance::Result> results = conformance::runCases(cases, options);

    for (int outcome = 0; outcome < conformance::OUTCOME_COUNT; ++outcome) {
        const char* name = conformance::outcomeName(static_cast<conformance::Outcome>(outcome));
        if (outcome + 1 < conformance::OUTCOME_COUNT)
            std::printf("%-*s", kColumnWidth, name);
        else
            std::printf("%s\n", name);
    }
    int totals[conformance::OUTCOME_COUNT] = {};
    int silentPasses = 0;
    int knownFailuresPassing = 0;
    std::set<std::string> passing;
    for (const conformance::Result& result : results) {
        ++totals[result.outcome];
        std::printf("%*s%s", result.outcome * kColumnWidth, "", result.testCase.name.c_str());
        if (!result.detail.empty() && (result.outcome == conformance::CRASH || result.outcome == conformance::TIMEOUT))
            std::printf(" (%s)", result.detail.c_str());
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

    if (!passList.empty()) {
        std::ofstream out(passList);
        for (const std::string& name : passing) out << name << "\n";
        if (!out) std::fprintf(stderr, "conformance: can't write '%s'\n", passList.c_str());
    }

    int status = totals[conformance::CRASH] + totals[conformance::TIMEOUT] > 0 ? 1 : 0;
    if (!expectList.empty()) {
        bool read = false;
        const std::set<std::string> expected = readList(expectList, &read);
        if (!read) {
            std::fprintf(stderr, "conformance: can't read '%s'\n", expectList.c_str());
            return 1;
        }
        for (const std::string& name : expected) {
            if (passing.count(name)) continue;
            std::fprintf(stderr, "conformance: no longer passes: %s\n", name.c_str());
            status = 1;
        }
    }
    if (totals[conformance::CRASH] + totals[conformance::TIMEOUT] > 0)
        std::fprintf(stderr, "conformance: %d crashed, %d timed out\n", totals[conformance::CRASH],
                     totals[conformance::TIMEOUT]);
    return status;
}
