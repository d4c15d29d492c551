// swfinfo FILE...: prints each SWF file's header and tag list (offset, code, length) and
// what is wrong with a malformed file. Exit status: 0 when every file is well formed,
// 1 when one is not, 2 on wrong usage.

#include <cstdio>

#include "tools/swfinfo/SwfInfo.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: swfinfo FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (argc > 2) std::printf("%s== %s\n", i > 1 ? "\n" : "", argv[i]);
        const swfinfo::Summary summary = swfinfo::readSummary(argv[i]);
        swfinfo::printSummary(summary, stdout);
        if (!summary.problems.empty()) status = 1;
    }
    return status;
}
