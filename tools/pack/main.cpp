// gc_pack: builds a game package from a source folder.
//
//   gc_pack <source dir> --apk <out.apk>       everything under "assets/" in a zip
//   gc_pack <source dir> --writable <dir>      storage files and manifest in a folder
//   gc_pack <source dir> --list                prints the manifest

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/pack/Packer.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <source dir> (--apk <file> | --writable <dir> | --list)\n", argv[0]);
        return 2;
    }
    pack::Packer packer;
    std::string error;
    if (!packer.scan(argv[1], error)) {
        std::fprintf(stderr, "gc_pack: %s\n", error.c_str());
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        bool ok = true;
        if (std::strcmp(argv[i], "--apk") == 0 && i + 1 < argc) {
            ok = packer.writeApk(argv[++i], error);
        } else if (std::strcmp(argv[i], "--writable") == 0 && i + 1 < argc) {
            ok = packer.writeDirectory(argv[++i], error);
        } else if (std::strcmp(argv[i], "--list") == 0) {
            std::fputs(packer.manifest().c_str(), stdout);
        } else {
            std::fprintf(stderr, "gc_pack: unknown option %s\n", argv[i]);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "gc_pack: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
