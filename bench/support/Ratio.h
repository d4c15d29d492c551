#pragma once
// A benchmark main that prints, after the usual table, the ratio of each pair of
// benchmarks (ours / reference) by real time per iteration: above 1 means ours is slower.
//
//   GC_BENCHMARK_MAIN({{"BM_Ours", "BM_Reference"}, ...})

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

using Pairs = std::vector<std::pair<std::string, std::string>>;
int runWithRatios(int argc, char** argv, const Pairs& pairs);

}  // namespace benchsupport

#define GC_BENCHMARK_MAIN(...) \
    int main(int argc, char** argv) { return benchsupport::runWithRatios(argc, argv, benchsupport::Pairs __VA_ARGS__); }
