/*
 * Runs the registered benchmarks and then prints one line per requested pair with the ratio of
 * their times. The reporter sits between the library and the console: it notes each time under the
 * benchmark's function name and passes the runs on. The ratios are worked out from that map after
 * all benchmarks have finished.
 */
#include "bench/support/Ratio.h"

#include <cstdio>
#include <map>

namespace benchsupport {

namespace {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as a mean would otherwise overwrite the time of the plain run.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            // The name without arguments' decorations such as "/real_time".
            std::string name = run.run_name.function_name;
            // The time is in the benchmark's own unit, so both of a pair must use the same one.
            // With repetitions the last run wins.
            times[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int runWithRatios(int argc, char** argv, const Pairs& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios (ours / reference, real time; below 1 is faster):\n");
    for (const auto& pair : pairs) {
        auto ours = reporter.times.find(pair.first), ref = reporter.times.find(pair.second);
        // A benchmark left out by a filter has no entry, and a zero reference time cannot be
        // divided by.
        if (ours == reporter.times.end() || ref == reporter.times.end() || ref->second <= 0) {
            std::printf("  %-40s vs %-40s  (not run)\n", pair.first.c_str(), pair.second.c_str());
            continue;
        }
        std::printf("  %-40s vs %-40s  %.3f\n", pair.first.c_str(), pair.second.c_str(), ours->second / ref->second);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchsupport
