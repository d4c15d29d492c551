// The player's File: the stdio back end, the package and the host's path mapping, the 4 KB
// read buffer and readFully.

#include <gtest/gtest.h>
#include <vector>

#include "Classes/FileUtilsPackage.h"
#include "swf/core/Library.h"
#include "swf/runtime/BufferedFile.h"
#include "swf/runtime/File.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "tests/support/package/TestPackage.h"
#include "tests/support/swf/SwfBytes.h"
#include "tests/support/swf/SwfTestHost.h"

using namespace swf;
using swftest::MemoryFile;

namespace {

// Each value depends only on its index, so pattern(100)[9] is also byte 9 of a longer pattern. i *
// 7 alone repeats every 256 bytes; adding i / 256 shifts each block by one, so data taken from a
// whole number of blocks away is noticed: byte 0 is 0, byte 4096 is 16.
std::vector<uint8_t> pattern(int size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

}  // namespace

TEST(File, StdioBackEnd) {
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("data.bin"), pattern(100));

    File file(dir.file("data.bin").c_str(), "rb");
    ASSERT_EQ(0, file.getError());
    uint8_t buffer[10];
    EXPECT_EQ(10, file.read(buffer, 10));
    EXPECT_EQ(pattern(100)[9], buffer[9]);
    EXPECT_EQ(10, file.tell());
    EXPECT_EQ(FILE_OK, file.seekToEnd());
    EXPECT_EQ(100, file.tell());
    // With stdio, standing at the end does not raise the end flag; only a read that runs into it
    // does, so this read has to come before getEof.
    EXPECT_EQ(0, file.read(buffer, 10));
    EXPECT_TRUE(file.getEof());
    EXPECT_EQ(FILE_OK, file.seek(50));  // clears the end flag
    EXPECT_FALSE(file.getEof());
    EXPECT_EQ(FILE_SEEK_ERROR, file.seek(-1));
    EXPECT_EQ(0, file.write(buffer, 1));  // opened for reading
    EXPECT_EQ(FILE_OK, file.close());
    EXPECT_EQ(0, file.read(buffer, 10));  // closed: nothing, safely

    File written(dir.file("out.bin").c_str(), "wb");
    EXPECT_EQ(3, written.write("abc", 3));
    // Closing flushes what stdio still buffers, so the bytes are on disk before readText opens the
    // same path.
    written.close();
    EXPECT_EQ("abc", testsupport::readText(dir.file("out.bin")));
}

TEST(File, MissingFileIsClosedAndSafe) {
    File file("/nonexistent/dir/movie.swf", "rb");
    EXPECT_EQ(1, file.getError());
    EXPECT_FALSE(file.isOpen());
    uint8_t byte;
    EXPECT_EQ(0, file.read(&byte, 1));
    EXPECT_EQ(0, file.tell());
    // A file that never opened counts as ended, so a loop that reads until the end stops at once.
    EXPECT_TRUE(file.getEof());
    EXPECT_EQ(FILE_OK, file.close());
}

TEST(File, ReadFully) {
    MemoryFile source(pattern(300));
    MemBuf buffer;
    buffer.resize(200);
    EXPECT_EQ(200, source.get()->readFully(&buffer, -1));  // the buffer's size
    EXPECT_EQ(pattern(300)[199], buffer.data()[199]);
    // 200 of the 300 bytes are gone, so asking for 150 yields the 100 left and reports that count.
    EXPECT_EQ(100, source.get()->readFully(&buffer, 150));  // stops at the end
}

TEST(BufferedFile, DeliversInFourKilobyteRefills) {
    const std::vector<uint8_t> bytes = pattern(10000);
    MemoryFile inner(bytes);
    File* buffered = getBufferedFile(inner.get());
    std::vector<uint8_t> got;
    uint8_t chunk[700];
    for (;;) {
        const int n = buffered->read(chunk, sizeof chunk);
        got.insert(got.end(), chunk, chunk + n);
        // A short read is taken as the end. The sixth chunk needs 596 bytes from the first window
        // and 104 from the next, so a read that stopped at the refill would leave got incomplete.
        // The fifteenth returns the last 200.
        if (n < static_cast<int>(sizeof chunk)) break;
    }
    EXPECT_EQ(bytes, got);
    EXPECT_EQ(4, inner.reads());  // 4096 + 4096 + 1808, then the empty read
    EXPECT_EQ(0, buffered->read(chunk, sizeof chunk));    EXPECT_EQ(10000, buffered->tell());
    EXPECT_TRUE(buffered->getEof());
    // The caller owns the wrapper and deletes it while the inner file still exists.
    delete buffered;
}

TEST(BufferedFile, SeeksInsideTheWindowDoNotTouchTheInnerFile) {
    const std::vector<uint8_t> bytes = pattern(10000);
    MemoryFile inner(bytes);
    File* buffered = getBufferedFile(inner.get());
    uint8_t byte = 0;
    // One byte is asked for, but the refill loads offsets 0 to 4095, which is why 4000 and 0 below
    // need no inner access.
    buffered->read(&byte, 1);
    EXPECT_EQ(1, inner.reads());

    // The buffered seek returns the new position, where the stdio one returns a status.
    EXPECT_EQ(4000, buffered->seek(4000));
    buffered->read(&byte, 1);
    EXPECT_EQ(bytes[4000], byte);
    EXPECT_EQ(0, buffered->seek(0));
    buffered->read(&byte, 1);
    EXPECT_EQ(bytes[0], byte);
    EXPECT_EQ(1, inner.reads());
    EXPECT_EQ(0, inner.seeks());

    EXPECT_EQ(6000, buffered->seek(6000));  // past the window: seeks inner, empties the buffer
    EXPECT_EQ(1, inner.seeks());
    // The position is already right while the buffer is empty; the second inner read waits until a
    // byte is wanted.
    EXPECT_EQ(6000, buffered->tell());
    buffered->read(&byte, 1);
    EXPECT_EQ(bytes[6000], byte);
    EXPECT_EQ(2, inner.reads());
    EXPECT_EQ(0, buffered->write(&byte, 1));
    delete buffered;
}

TEST(BufferedFile, StartsWhereTheInnerFileStands) {
    MemoryFile inner(pattern(100));
    uint8_t header[8];
    inner.get()->read(header, 8);
    File* buffered = getBufferedFile(inner.get());
    // The wrapper takes over the inner position, so positions still count from the start of the
    // file after a header was read directly.
    EXPECT_EQ(8, buffered->tell());
    uint8_t byte = 0;
    buffered->read(&byte, 1);
    EXPECT_EQ(pattern(100)[8], byte);
    EXPECT_EQ(9, buffered->tell());
    delete buffered;
}

TEST(File, OpensPackageFilesByBareNameAndMapsPathsThroughTheHost) {
    const std::vector<uint8_t> movie = pattern(300);
    testsupport::TestPackage pkg;
    pkg.add("ui/menu.swf", std::string(movie.begin(), movie.end()));
    pkg.buildApk();
    pkg.install();
    FileUtilsPackage* store = new FileUtilsPackage;

    // Stored as ui/menu.swf but opened without its folder. These opens run before initialize hands
    // over the host below, so the name is used as given.
    File packed("menu.swf", "rb");
    ASSERT_EQ(0, packed.getError());
    uint8_t bytes[300];
    EXPECT_EQ(300, packed.read(bytes, 300));
    EXPECT_EQ(movie, std::vector<uint8_t>(bytes, bytes + 300));

    File unlisted("other.swf", "rb");
    EXPECT_EQ(1, unlisted.getError());

    // The host decides what a path stands for; its answer is opened the same two ways.
    struct RenamingHost : testsupport::SwfTestHost {
        String getFile(const char* path, const char*) override {
            // Only "alias" is renamed; other paths come back unchanged, so the absolute one below
            // reaches the disk.
            return String(std::string(path) == "alias" ? "menu.swf" : path);
        }
    } host;
    InitializationParameters params;
    params.m_hostInterface = &host;
    initialize(params);
    File aliased("alias", "rb");
    EXPECT_EQ(0, aliased.getError());
    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("loose.bin"), pattern(10));
    File absolute(dir.file("loose.bin").c_str(), "rb");
    EXPECT_EQ(0, absolute.getError());
    // The library was given a pointer to the local host, so it is shut down while that host still
    // exists.
    finalize();
    delete store;
}
