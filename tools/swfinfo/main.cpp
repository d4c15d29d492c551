// swfinfo FILE...: prints each SWF file's header and tag list (offset, code, length) and
// what is wrong with a malformed file. Exit status: 0 when every file is well formed,
// 1 when one is not, 2 on wrong usage.
//
// swfinfo --defs FILE...: reads each file as the player does and lists its definitions
// (dictionary, exports, symbol classes, labels) and the player's log. Exit status: 0
// when every file reads as a movie, 1 when one does not, 2 on wrong usage.

#include <cstdio>
#include <cstring>

#include "tools/swfinfo/SwfDefs.h"
#include "tools/swfinfo/SwfInfo.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: swfinfo [--defs] FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool defs = argc > 1 && std::strcmp(argv[1], "--defs") == 0;
    const int first = defs ? 2 : 1;
    if (argc <= first) return usage();
    const bool several = argc - first > 1;
    int status = 0;
    if (defs) {
        swfinfo::DefinitionReader reader;
        for (int i = first; i < argc; ++i) {
            if (several) std::printf("%s== %s\n", i > first ? "\n" : "", argv[i]);
            const swfinfo::Definitions definitions = reader.read(argv[i]);
            swfinfo::printDefinitions(definitions, stdout);
            if (!definitions.loaded) status = 1;
        }
        return status;
    }
    for (int i = first; i < argc; ++i) {
        if (several) std::printf("%s== %s\n", i > first ? "\n" : "", argv[i]);
        const swfinfo::Summary summary = swfinfo::readSummary(argv[i]);
        swfinfo::printSummary(summary, stdout);
        if (!summary.problems.empty()) status = 1;
    }
    return status;
}
