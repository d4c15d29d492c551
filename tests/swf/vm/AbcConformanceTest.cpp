// Every DoABC block of the plain and zlib-compressed ActionScript 3 conformance movies
// (see the README of that folder) reads without an error line, and registers every class it
// defines; the blocks made malformed on purpose are refused.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "swf/core/Rect.h"
#include "swf/core/Stream.h"
#include "swf/vm/ASClass.h"
#include "swf/vm/ASClassManager.h"
#include "tests/support/Files.h"
#include "tests/swf/vm/AbcTestSupport.h"
#include "tests/support/swf/SwfBytes.h"

namespace fs = std::filesystem;
using namespace swf;

namespace {

// The folder sits next to the repository (or next to the folder of work trees).
std::string avm2Dir() {
    const fs::path source = testsupport::sourceDir();
    for (const fs::path& candidate : {source / ".." / "shared" / "conformance" / "avm2",
                                      source / ".." / ".." / "shared" / "conformance" / "avm2"}) {
        if (fs::is_directory(candidate)) return fs::canonical(candidate).string();
    }
    return "";
}

// The movie as an uncompressed file: a "CWS" body is inflated behind its 8-byte header.
std::vector<uint8_t> uncompressed(const std::vector<uint8_t>& file) {
    if (file.size() < 8 || std::memcmp(file.data(), "CWS", 3) != 0) return file;
    std::vector<uint8_t> out(file.begin(), file.begin() + 8);
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) return out;
    z.next_in = const_cast<Bytef*>(file.data() + 8);
    z.avail_in = uInt(file.size() - 8);
    std::vector<uint8_t> chunk(1 << 16);
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk.data();
        z.avail_out = uInt(chunk.size());
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

class AbcConformance : public swftest::AbcFixture {};

}  // namespace

TEST_F(AbcConformance, EveryBlockOfThePlainAndCompressedMoviesReads) {
    const std::string dir = avm2Dir();
    if (dir.empty()) GTEST_SKIP() << "no shared/conformance folder next to the source tree";
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".swf") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());

    // Movies whose block the reference refuses too (a method with two bodies).
    const std::set<std::string> malformed = {"verify_method_info_duplicate"};

    int blocks = 0;
    int classes = 0;
    int refused = 0;
    for (const std::string& path : paths) {
        const std::string name = fs::path(path).parent_path().filename().string();
        const std::vector<uint8_t> file = testsupport::readFile(path);
        if (file.size() < 8 || std::memcmp(file.data(), "ZWS", 3) == 0) continue;  // LZMA: outside the format
        swftest::MemoryFile movie(uncompressed(file));
        Stream stream(movie.get(), false);
        stream.setPosition(8);
        Rect frame;
        frame.read(&stream);
        stream.readU16();
        stream.readU16();

        // Each movie has a player of its own, as it would in the runtime; the blocks stay
        // alive beside it.
        smart_ptr<Player> moviePlayer = new Player();
        std::vector<smart_ptr<abc_def>> kept;
        for (int tags = 0; tags < 100000 && !stream.readPastEnd(); ++tags) {
            const int code = stream.openTag();
            if (code == 0) break;
            if (code == 82) {
                stream.readU32();
                String blockName;
                stream.readString(&blockName);
                m_host.clearLines();
                smart_ptr<abc_def> block = new abc_def(moviePlayer.get_ptr(), blockName);
                const bool read = block->read(&stream, moviePlayer.get_ptr());
                if (malformed.count(name)) {
                    EXPECT_FALSE(read) << name;
                    EXPECT_TRUE(logged("refused")) << name;
                    ++refused;
                } else {
                    EXPECT_TRUE(read) << name;
                    for (const auto& line : m_host.lines()) {
                        if (line.error) ADD_FAILURE() << name << ": " << line.text;
                    }
                    ++blocks;
                }
                ASClassManager& manager = moviePlayer->getAS3Engine();
                for (int i = 0; i < block->getInstanceCount(); ++i) {
                    const int className = block->getInstanceInfo(i)->m_name;
                    EXPECT_NE(nullptr, manager.findClass(block->getMultiNamespace(className),
                                                         block->getMultinameName(className), false))
                        << name << ": " << block->getMultinameName(className).c_str();
                    ++classes;
                }
                kept.push_back(block);
            }
            stream.closeTag();
        }
    }
    EXPECT_GT(blocks, 700);
    EXPECT_EQ(int(malformed.size()), refused);
    std::printf("%d blocks read, %d classes registered, %d malformed blocks refused\n", blocks, classes, refused);
}
