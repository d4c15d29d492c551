// bsdiff and bspatch on a 4 MiB pair with scattered edits, each next to the reference
// tools of the bsdiff package on the same files in the same run. Prints ours / reference.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Classes/BinaryPatch.h"

namespace {

// The paths all lie in one temporary directory that the benchmarks share and main removes.
struct Files {
    std::string dir, oldPath, newPath, patchPath, outPath;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// An old file of script-like text (random words) and binary runs (as of compressed
// assets), and a new one with a few thousand scattered changes, inserts and deletes.
const Files& files() {
    // Built once, on the first call. The benchmarks call this before their timing loops, so the
    // set-up is not measured.
    static Files f = [] {
        Files made;
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/gcbench.XXXXXX";
        made.dir = mkdtemp(pattern);
        made.oldPath = made.dir + "/old";
        made.newPath = made.dir + "/new";
        made.patchPath = made.dir + "/patch";
        made.outPath = made.dir + "/out";
        // The fixed seed repeats the same sequence, so every run measures the same pair of files.
        std::mt19937 random(1234);
        const char* words[] = {"local", "function", "end", "return", "self", "if", "then", "else", "for", "in",
                               "pairs", "ipairs", "nil", "true", "false", "update", "dt", "x", "y", "speed",
                               "scene", "node", "=", "+", "(", ")", ",", ".", "\n", "    "};
        std::vector<uint8_t> old;
        old.reserve(4 << 20);
        while (old.size() < (4u << 20)) {
            // The kind changes every 64 KiB of output: offsets 0 to 65535 start text, 65536 to
            // 131071 start random bytes, and so on.
            bool text = (old.size() / 65536) % 2 == 0;
            if (text) {
                const char* w = words[random() % (sizeof words / sizeof *words)];
                old.insert(old.end(), w, w + std::char_traits<char>::length(w));
                // Three words in four are followed by a space on average, the rest by a digit.
                old.push_back(random() % 4 ? ' ' : static_cast<uint8_t>('0' + random() % 10));
            } else {
                old.push_back(static_cast<uint8_t>(random()));
            }
        }
        old.resize(4 << 20);
        std::vector<uint8_t> edited = old;
        for (int e = 0; e < 3000; ++e) {
            // The length changes with each insert and delete, so the position is drawn from the
            // current size.
            size_t at = random() % edited.size();
            // The 3000 edits split evenly, 1000 of each kind: a changed byte, an insert of 1 to 40
            // bytes, or a delete of up to 40. Inserts and deletes shift everything after them, so
            // equal content ends up at different offsets.
            switch (e % 3) {
                case 0: edited[at] ^= 0x21; break;
                case 1: edited.insert(edited.begin() + static_cast<long>(at), 1 + random() % 40, 'n'); break;
                default:
                    // The end is clamped to the file: with 100 bytes left, deleting 10 from offset
                    // 95 stops at 100.
                    edited.erase(edited.begin() + static_cast<long>(at),
                                 edited.begin() + static_cast<long>(std::min(edited.size(), at + 1 + random() % 40)));
            }
        }
        writeFile(made.oldPath, old);
        writeFile(made.newPath, edited);
        // Both bspatch benchmarks apply this one patch, so they do the same work. The first
        // argument stands where a command line has the program name.
        const char* argv[] = {"bsdiff", made.oldPath.c_str(), made.newPath.c_str(), made.patchPath.c_str()};
        if (bsdiff(4, argv) != 0) std::abort();
        return made;
    }();
    return f;
}

void run(const std::string& command) {
    // A command that fails or cannot start ends the whole program, so no ratio is printed from a
    // failed run.
    if (std::system(command.c_str()) != 0) std::abort();
}

void BM_bsdiff_ours(benchmark::State& state) {
    const Files& f = files();
    // A separate output name leaves the shared patch for the bspatch benchmarks untouched.
    std::string out = f.dir + "/ours.patch";
    const char* argv[] = {"bsdiff", f.oldPath.c_str(), f.newPath.c_str(), out.c_str()};
    for (auto _ : state)
        if (bsdiff(4, argv) != 0) state.SkipWithError("bsdiff failed");
}

void BM_bsdiff_reference(benchmark::State& state) {
    const Files& f = files();
    // The tool is found through PATH, and its time includes starting the shell and the process.
    std::string command = "bsdiff " + f.oldPath + " " + f.newPath + " " + f.dir + "/reference.patch";
    for (auto _ : state) run(command);
}

void BM_bspatch_ours(benchmark::State& state) {
    const Files& f = files();
    // The output path is the same one the reference uses; it is rewritten on each iteration.
    const char* argv[] = {"bspatch", f.oldPath.c_str(), f.outPath.c_str(), f.patchPath.c_str()};
    for (auto _ : state)
        if (bspatch(4, argv) != 0) state.SkipWithError("bspatch failed");
}

void BM_bspatch_reference(benchmark::State& state) {
    const Files& f = files();
    std::string command = "bspatch " + f.oldPath + " " + f.outPath + " " + f.patchPath;
    for (auto _ : state) run(command);
}

// The reference runs in a child process: wall-clock time on both sides.
BENCHMARK(BM_bsdiff_ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_bsdiff_reference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// The iteration counts become part of the run names, so a change here must be matched in
// printRatio.
BENCHMARK(BM_bspatch_ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_bspatch_reference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Keeps each benchmark's wall-clock time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // The key is the full run name with its suffixes, and a repeated name keeps the last time. The
    // base class call still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void printRatio(const RatioReporter& reporter, const std::string& tool) {
    // Builds the exact recorded name, for example "BM_bsdiff_ours/iterations:5/real_time".
    auto ours = reporter.times.find("BM_" + tool + "_ours/iterations:" + (tool == "bsdiff" ? "5" : "20") + "/real_time");
    auto reference =
        reporter.times.find("BM_" + tool + "_reference/iterations:" + (tool == "bsdiff" ? "5" : "20") + "/real_time");
    // A benchmark left out by a filter has no entry, and then no ratio is printed.
    if (ours == reporter.times.end() || reference == reporter.times.end()) return;
    // Both times are in milliseconds, so the unit cancels: 50 against 100 prints 0.50, and a value
    // below 1 means ours is faster.
    std::printf("%s: ours / reference = %.2f\n", tool.c_str(), ours->second / reference->second);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "bsdiff");
    printRatio(reporter, "bspatch");
    // If a filter kept every benchmark from running, this call builds the files first and the next
    // line removes them. The ratios come from recorded times and no longer need the directory.
    const Files& f = files();
    run("rm -rf " + f.dir);
    benchmark::Shutdown();
    return 0;
}
